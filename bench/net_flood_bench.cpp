// A TCP flood from socat into the terminal's network side, listening as TCP server on
// loopback: the rate at which the flood reaches the received counter with text display and with
// hexadecimal display, against socat moving the same flood into /dev/null in the same run. While
// the flood runs, a 10 ms timer on the user-interface thread records how late the window's
// event loop gets to run (p50, p99, worst).
//
// Run it in the real window: xvfb-run -a -s '-screen 0 1920x1080x24' env QT_QPA_PLATFORM=xcb
// build/bench/bench_net_flood [MiB]

#include "linkterm/channels/area_commands.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_commands.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"
#include "platform/network_adapters.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Writes a file of text lines and has socat send it over loopback three times: to a socat that
// discards it, to the terminal with text display and to the terminal with hexadecimal display. The
// rate in the terminal comes from its received counter, while a timer on the same event loop
// samples how late that loop runs. Dispatch and counters are shared by the two terminal runs, so
// each run resets them first. This path is filled in by main and must be set before a sender or
// receiver is started.
QString socat;

// Binding to port 0 makes the kernel choose a free port, and getsockname reads it back in network
// byte order. The socket is closed again so that the listener can bind the number.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Printable text lines, as a device that logs would send them.
QString floodFile(const QTemporaryDir& dir, qsizetype bytes) {
    QByteArray line;
    // The index stays below 90, so a line runs once from 0x21 to 0x6F without wrapping: 79
    // characters, 81 bytes with the line end.
    for (int i = 0; i < 79; ++i)
        line.append(static_cast<char>(0x21 + i % 90));
    line.append("\r\n");
    QByteArray block;
    while (block.size() < (1 << 20))
        block.append(line);
    // 81 does not divide 1 MiB: after 12,945 whole lines, 31 characters of the next are left.
    // Where two blocks meet, those 31 run on into a full line, giving one of 110 characters.
    block.truncate(1 << 20);
    QFile f(dir.filePath(QStringLiteral("flood.txt")));
    f.open(QIODevice::WriteOnly);
    // main passes whole MiB, so each block is written in full; the minimum matters for other
    // sizes. The file is closed on return, before a sender opens it.
    for (qsizetype done = 0; done < bytes; done += block.size())
        f.write(block.left(std::min<qsizetype>(block.size(), bytes - done)));
    return f.fileName();
}

// The caller owns the returned process, and must wait for it and delete it. This sender has no
// retry option, so the port must already be listening when it is called.
QProcess* sendWithSocat(const QString& file, std::uint16_t port) {
    auto* p = new QProcess;
    p->start(socat, {QStringLiteral("-u"), QStringLiteral("OPEN:%1").arg(file),
                     QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    p->waitForStarted();
    return p;
}

// socat to socat over loopback, the receiver writing into /dev/null.
double socatToNullMBps(const QString& file, qsizetype bytes) {
    const std::uint16_t port = freePort();
    QProcess receiver;
    receiver.start(socat, {QStringLiteral("-u"),
                           QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                           QStringLiteral("OPEN:/dev/null")});
    // A started process has not necessarily bound its port yet, hence the pause that follows. The
    // clock starts after the pause, which therefore does not lower the baseline.
    receiver.waitForStarted();
    QThread::msleep(300); // until it listens
    QElapsedTimer t;
    t.start();
    QProcess* sender = sendWithSocat(file, port);
    // The receiver ends when the sender closes the stream, so its exit marks the last byte.
    receiver.waitForFinished(600000);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sender->waitForFinished();
    delete sender;
    return static_cast<double>(bytes) / (1024.0 * 1024.0) / s;
}

// The rate is in MiB per second, and the three lateness figures are milliseconds beyond the
// timer's 10 ms interval.
struct TerminalResult {
    double mbps = 0;
    std::uint32_t counted = 0;
    double p50 = 0, p99 = 0, worst = 0;
};

// Sorts its own copy, so the caller's samples keep their order. The index is rounded down: with
// 200 samples, 0.99 * 199 = 197.01 picks index 197, and q = 1 picks the last, the largest. q must
// lie between 0 and 1; no samples give 0.
double percentile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

TerminalResult terminal(const QString& file, qsizetype bytes, bool hex) {
    linkterm::ClearDispatch();
    linkterm::RegisterShellCommands();
    linkterm::RegisterReceiveAreaCommands();
    linkterm::RegisterNetworkChannel();
    auto dialog = linkterm::CreateMainDialog();
    dialog->show();
    QApplication::processEvents();
    // The counter is global, and the end of the run is judged by it, so bytes left from the text
    // run would end the hexadecimal run early.
    linkterm::ResetNetCounters();
    if (hex) {
        linkterm::SetControlChecked(1060, true);
        linkterm::MainDialogProc(1060, linkterm::kBnClicked);
    }
    const std::uint16_t port = freePort();
    // The port must be in its field before the open button is handled, and the listener must be
    // open before the sender starts further down.
    linkterm::SetControlText(linkterm::kLocalPortEdit, QString::number(port));
    linkterm::MainDialogProc(linkterm::kNetOpenButton, linkterm::kBnClicked);

    TerminalResult r;
    std::vector<double> late;
    QElapsedTimer since;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A gap of 35 ms between two ticks counts as 25 ms late, and one of 9.8 ms as 0.
        // Restarting the clock at each tick keeps one long delay from being added to the samples
        // after it.
        late.push_back(std::max(0.0, static_cast<double>(since.nsecsElapsed()) / 1e6 - 10.0));
        since.restart();
    });

    QEventLoop loop;
    QTimer done;
    QElapsedTimer t;
    // This check runs on the loop being measured, so a busy loop also notices the end later. After
    // 600 s the run stops with whatever has been counted.
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (linkterm::NetRecvCount().value() >= static_cast<std::uint32_t>(bytes) ||
            t.elapsed() > 600000)
            loop.quit();
    });
    since.start();
    tick.start();
    done.start(1);
    t.start();
    // Starting socat blocks this thread while both clocks run, so its launch is part of the total
    // time and of the first lateness sample.
    QProcess* sender = sendWithSocat(file, port);
    loop.exec();
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    tick.stop();
    sender->waitForFinished();
    delete sender;
    r.counted = linkterm::NetRecvCount().value();
    // Uses the bytes counted and not the bytes sent, so a run stopped by the time limit still
    // gives the rate of the part that came.
    r.mbps = static_cast<double>(r.counted) / (1024.0 * 1024.0) / s;
    r.p50 = percentile(late, 0.5);
    r.p99 = percentile(late, 0.99);
    r.worst = percentile(late, 1.0);
    // Network, window and dispatch are taken down in the reverse order of their setup, which
    // leaves a clean start for the next run.
    linkterm::CloseNetwork();
    dialog.reset();
    linkterm::ClearDispatch();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is created, so it is set before that. A
    // value from the user wins; otherwise a display selects xcb, and none selects offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        std::printf("socat is not installed\n");
        return 1;
    }
    // The argument is in MiB; the default of 256 gives 268,435,456 bytes.
    const qsizetype mib = argc > 1 ? std::atoll(argv[1]) : 256;
    const qsizetype bytes = mib * 1024 * 1024;
    QTemporaryDir dir;
    const QString file = floodFile(dir, bytes);
    platform::MessageBoxRecorder boxes;
    // Lists loopback as the one adapter, matching the address the sender connects to, so the
    // result does not depend on the machine's network.
    platform::setAdapterListingForTesting([] {
        return std::optional<std::vector<platform::NetworkAdapter>>(
            {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}}});
    });

    const double baseline = socatToNullMBps(file, bytes);
    const TerminalResult text = terminal(file, bytes, false);
    const TerminalResult hex = terminal(file, bytes, true);
    std::printf("TCP flood of %lld MiB from socat over loopback, platform %s\n",
                static_cast<long long>(mib), qPrintable(QApplication::platformName()));
    std::printf("socat into /dev/null: %.0f MiB/s\n", baseline);
    // Both results are set against the same baseline; a baseline of 0 prints a share of 0.00
    // instead of dividing by it.
    for (const auto& [name, r] : {std::pair{"text", text}, std::pair{"hex", hex}}) {
        std::printf("terminal, %s display: %.0f MiB/s to the counter (%.2f of socat), %u of %lld "
                    "bytes counted; window late p50 %.1f ms, p99 %.1f ms, worst %.1f ms\n",
                    name, r.mbps, baseline > 0 ? r.mbps / baseline : 0.0, r.counted,
                    static_cast<long long>(bytes), r.p50, r.p99, r.worst);
    }
    return 0;
}
