// Reading every value of the simulated module (36 registers, one request each) the way
// tq4802ctl does it (the answer is taken as soon as it is a whole frame with a right CRC)
// against the window's answer path in the same run (cComm's 50 ms poll, OnComm after more
// than 100 ms of silence, then Timer1's 300 ms before the answer is decoded).

#include "bench/started_sim.h"
#include "platform/serial_device_map.h"
#include "thermocfg/link/comm.h"
#include "tools/tq4802ctl/module_link.h"
#include "tools/tq4802ctl/module_values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRate = 9600;

// The window's path for one request: send, wait for OnComm, wait Timer1's 300 ms, fetch.
bool WindowRead(thermocfg::cComm& comm, const std::string& request) {
    QEventLoop loop;
    QTimer timer1;
    timer1.setSingleShot(true);
    timer1.setInterval(300);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&comm, &thermocfg::cComm::OnComm, &loop, [&] { timer1.start(); });
    QObject::connect(&timer1, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    comm.SendData(thermocfg::SealRequest(request).value_or(thermocfg::ByteArray{}));
    giveUp.start(5000);
    loop.exec();
    QObject::disconnect(&comm, nullptr, &loop, nullptr);
    return comm.GetData().size() == 7;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    QProcess sim;
    const int com = bench::StartSimulator(config, sim);
    if (com < 0)
        return 1;
    const auto values = tq4802ctl::AllReadableValues();

    double ctlMs = 0;
    int ctlAnswers = 0;
    {
        tq4802ctl::ModuleLink link;
        if (link.Open(com, kRate, 0, 0) != 0)
            return 1;
        QElapsedTimer clock;
        clock.start();
        for (const auto& value : values)
            ctlAnswers += link.Transact(tq4802ctl::ReadRequest(value, 1)).status ==
                          tq4802ctl::AnswerStatus::Answered;
        ctlMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    double windowMs = 0;
    int windowAnswers = 0;
    {
        thermocfg::cComm comm;
        QTimer poll;
        comm.InitObject(&poll);
        if (comm.OpenComm(com, kRate, 0, 0) != 0)
            return 1;
        QElapsedTimer clock;
        clock.start();
        for (const auto& value : values)
            windowAnswers += WindowRead(comm, tq4802ctl::ReadRequest(value, 1));
        windowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        comm.CloseComm();
    }
    sim.terminate();
    sim.waitForFinished(5000);

    const double n = static_cast<double>(values.size());
    std::printf("%zu values at %d bit/s\n", values.size(), kRate);
    std::printf("  tq4802ctl:   %8.1f ms (%5.1f ms a value, %d answered)\n", ctlMs, ctlMs / n,
                ctlAnswers);
    std::printf("  window path: %8.1f ms (%5.1f ms a value, %d answered)\n", windowMs, windowMs / n,
                windowAnswers);
    std::printf("  ratio:       %8.1f times faster\n", windowMs / ctlMs);
    return 0;
}
