// Ports on the network against their baselines in the same run, through a real ser2net on
// loopback (RFC 2217):
//   1. tq4802ctl's read of every value of the simulated module at 9600 bit/s (open, 35
//      requests, close) through ser2net, against the same read on the pseudo-terminal directly;
//   2. a flood through ser2net into the terminal's serial side (a COM name that names the
//      server), against socat reading the same TCP stream into a file.
//
// build/bench/bench_network_port [runs]

#include "bench/terminal_on_pty.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/shell/controls.h"
#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/ser2net_server.h"
#include "tools/tq4802ctl/module_link.h"
#include "tools/tq4802ctl/module_values.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 9600;
constexpr qsizetype kFloodBytes = 32 * 1024 * 1024;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void mapLine(int com, const QString& address) {
    QFile f(platform::serialDeviceMapFile());
    f.open(QIODevice::Append);
    f.write(QStringLiteral("COM%1=%2\n").arg(com).arg(address).toUtf8());
}

// One tq4802ctl read of everything: open, every value, close; milliseconds (0 when a value went
// unanswered).
double ctlRead(int com) {
    QElapsedTimer clock;
    clock.start();
    tq4802ctl::ModuleLink link;
    if (link.Open(com, kRate, 0, 0) != 0)
        return 0;
    for (const auto& value : tq4802ctl::AllReadableValues())
        if (link.Transact(tq4802ctl::ReadRequest(value, 1)).status !=
            tq4802ctl::AnswerStatus::Answered)
            return 0;
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

std::thread flood(testsupport::PtyPair& pty) {
    return std::thread([&pty] {
        QByteArray p(4096, '\0');
        for (int i = 0; i < p.size(); ++i)
            p[i] = static_cast<char>(0x20 + i % 90);
        for (qsizetype sent = 0; sent < kFloodBytes; sent += p.size())
            pty.write(p);
    });
}

// What may be lost when the server opens its device (it drops what waited there): both readers
// are done once all but this much of the flood has come.
constexpr qsizetype kSlack = 256 * 1024;

// socat reads the server's stream into a file until the flood has come: MB/s.
double socatMBps(const QString& socat, testsupport::PtyPair& pty, std::uint16_t port) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("flood"));
    QProcess reader;
    reader.start(socat, {QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("65536"),
                         QStringLiteral("TCP:127.0.0.1:%1").arg(port),
                         QStringLiteral("CREATE:%1").arg(out)});
    reader.waitForStarted(5000);
    QThread::msleep(300); // the server opens its device once the client has come
    QElapsedTimer t;
    t.start();
    std::thread writer = flood(pty);
    qint64 got = 0;
    while ((got = QFileInfo(out).size()) < kFloodBytes - kSlack && t.elapsed() < 120000)
        QThread::usleep(200);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    writer.join();
    reader.kill();
    reader.waitForFinished(5000);
    return static_cast<double>(got) / (1024.0 * 1024.0) / s;
}

// The terminal's serial side opened on COM5 (the server) counts the flood: MB/s.
double terminalMBps(testsupport::PtyPair& pty, const QString& url) {
    testsupport::PtyPair unused;
    auto dialog = bench::OpenTerminalOnCom3(unused);
    mapLine(5, url);
    linkterm::MainDialogProc(1008, linkterm::kBnClicked); // 扫描
    static_cast<QComboBox*>(linkterm::Control(1007))->setCurrentText(QStringLiteral("COM5"));
    linkterm::ResetSerialCounters();
    linkterm::MainDialogProc(1009, linkterm::kBnClicked);
    if (!linkterm::SerialPortIsOpen())
        return 0;
    QElapsedTimer t;
    t.start();
    std::thread writer = flood(pty);
    while (linkterm::SerialRecvCount().value() < kFloodBytes - kSlack && t.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    writer.join();
    const double counted = linkterm::SerialRecvCount().value();
    linkterm::CloseSerialPort();
    dialog.reset();
    linkterm::ClearDispatch();
    return counted / (1024.0 * 1024.0) / s;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    platform::MessageBoxRecorder boxes;
    platform::setSerialDiscoveryForTesting(
        [] { return std::vector<platform::DiscoveredSerialPort>{}; });
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // 1. tq4802ctl read through ser2net against the pseudo-terminal directly.
    QProcess sim;
    sim.start(QStringLiteral(TQ4802_SIM_PATH), {});
    QByteArray first;
    while (!first.contains('\n') && sim.waitForReadyRead(10000))
        first += sim.readAllStandardOutput();
    const auto match =
        QRegularExpression(QStringLiteral("^COM(\\d+) (\\S+)")).match(QString::fromLatin1(first));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "tq4802-sim did not start\n");
        return 1;
    }
    const int simCom = match.captured(1).toInt();
    // ser2net as it comes, and with chardelay off (it then sends what the line gives at once,
    // instead of waiting two character times for more: the setting for a polling master).
    const QString simDevice = match.captured(2);
    std::vector<double> direct, network, networkNoDelay;
    for (const bool delay : {true, false}) {
        testsupport::Ser2netServer simServer(
            simDevice, testsupport::Ser2netServer::Kind::Rfc2217, QStringLiteral("127.0.0.1"),
            delay ? QStringList{} : QStringList{QStringLiteral("chardelay: false")});
        if (!simServer.ok()) {
            std::fprintf(stderr, "%s\n", simServer.reason().toLocal8Bit().constData());
            return 1;
        }
        const int com = delay ? 60 : 61;
        mapLine(com, simServer.url());
        for (int i = 0; i < runs; ++i) {
            if (delay)
                direct.push_back(ctlRead(simCom));
            (delay ? network : networkNoDelay).push_back(ctlRead(com));
        }
    }
    sim.terminate();
    sim.waitForFinished(5000);
    const double d = median(direct), n = median(network), nd = median(networkNoDelay);
    std::printf("tq4802ctl read of %zu values at %d bit/s, median of %d runs\n",
                tq4802ctl::AllReadableValues().size(), kRate, runs);
    std::printf("  pseudo-terminal directly:                  %8.1f ms\n", d);
    std::printf("  through ser2net (RFC 2217):                %8.1f ms, ratio %.2f\n", n,
                d > 0 ? n / d : 0.0);
    std::printf("  through ser2net, chardelay: false:         %8.1f ms, ratio %.2f (goal: at most "
                "1.2)\n",
                nd, d > 0 ? nd / d : 0.0);

    // 2. The terminal's flood through RFC 2217 against socat on the same stream.
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        std::fprintf(stderr, "socat is not installed\n");
        return 1;
    }
    std::vector<double> bySocat, byTerminal;
    for (int i = 0; i < runs; ++i) {
        testsupport::PtyPair pty;
        testsupport::Ser2netServer server(pty.slavePath(),
                                          testsupport::Ser2netServer::Kind::Rfc2217);
        if (!server.ok())
            return 1;
        bySocat.push_back(socatMBps(socat, pty, server.port()));
        byTerminal.push_back(terminalMBps(pty, server.url()));
    }
    const double s = median(bySocat), t = median(byTerminal);
    std::printf("flood of %lld bytes through ser2net, median of %d runs\n",
                static_cast<long long>(kFloodBytes), runs);
    std::printf("  socat into a file:                %7.1f MB/s\n", s);
    std::printf("  terminal serial side (RFC 2217):  %7.1f MB/s\n", t);
    std::printf("  ratio:                            %7.2f (goal: at least 0.8)\n",
                s > 0 ? t / s : 0.0);
    return 0;
}
