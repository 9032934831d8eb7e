// The live monitor's polling against the simulated module at 9600 bit/s with no pause between
// rounds: rounds (four channel temperatures, the module temperature, the inputs) per second,
// against what the frames alone allow on the line in the same run (6 requests of 8 bytes and
// 6 answers of 7 bytes, 10 bits a character).

#include "bench/started_sim.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/monitor/live_poller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRate = 9600;
constexpr int kSeconds = 10;

class CommLink : public thermocfg::PollLink {
public:
    explicit CommLink(thermocfg::cComm& comm) : comm_(comm) {}
    void Send(const thermocfg::ByteArray& frame) override { comm_.SendData(frame); }
    thermocfg::ByteArray Take() override {
        comm_.Poll();
        return comm_.GetData();
    }

private:
    thermocfg::cComm& comm_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    QProcess sim;
    const int com = bench::StartSimulator(config, sim);
    if (com < 0)
        return 1;
    thermocfg::cComm comm;
    if (comm.OpenComm(com, kRate, 0, 0) != 0)
        return 1;
    CommLink link(comm);
    thermocfg::LivePollerSettings settings;
    settings.intervalMs = 0;
    settings.baudrate = kRate;
    thermocfg::LivePoller poller(link, settings);

    // The monitor window's own step: a 1 ms precise timer on the event loop.
    std::uint64_t answered = 0, rounds = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    step.setInterval(1);
    QObject::connect(&step, &QTimer::timeout, &app, [&] {
        if (const auto sample = poller.Step(platform::tickCount(), 0)) {
            ++rounds;
            for (const auto& v : sample->values)
                answered += v.HasWord();
        }
        if (clock.elapsed() >= kSeconds * 1000)
            app.quit();
    });
    step.start();
    app.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    comm.CloseComm();
    sim.terminate();
    sim.waitForFinished(5000);

    const double wireMs = 6.0 * (8 + 7) * 10 * 1000 / kRate;
    const double perSecond = static_cast<double>(rounds) / seconds;
    std::printf("live monitor at %d bit/s, %d s, %llu rounds, %llu of %llu values answered\n",
                kRate, kSeconds, static_cast<unsigned long long>(rounds),
                static_cast<unsigned long long>(answered),
                static_cast<unsigned long long>(rounds * 6));
    std::printf("  polled:    %6.2f rounds/s (%6.1f ms a round)\n", perSecond, 1000.0 / perSecond);
    std::printf("  the wire:  %6.2f rounds/s (%6.1f ms of frames a round)\n", 1000.0 / wireMs,
                wireMs);
    std::printf("  share of the line's limit: %5.1f %%\n", 100.0 * perSecond * wireMs / 1000.0);
    return 0;
}
