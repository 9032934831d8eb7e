// A flood on a pseudo-terminal into the open serial port of the terminal: the sustained rate
// at which it reaches the receive counter, with every byte counted and the area holding what
// arrived, against a bare reader of the same device layer in the same run. While the flood
// runs, a 10 ms timer on the user-interface thread shows how late the window gets to run.

#include "bench/terminal_on_pty.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/hex_text.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "platform/serial_port.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr qsizetype kFloodBytes = 16 * 1024 * 1024;

QByteArray pattern() {
    QByteArray p(4096, '\0');
    for (int i = 0; i < p.size(); ++i)
        p[i] = static_cast<char>(0x20 + i % 90); // printable text, no zero bytes
    return p;
}

std::thread flood(testsupport::PtyPair& pty) {
    return std::thread([&pty] {
        const QByteArray p = pattern();
        for (qsizetype sent = 0; sent < kFloodBytes; sent += p.size())
            pty.write(p);
    });
}

// The device layer alone: read what waits, as fast as it comes, nothing shown. When the queue is
// empty it pauses 1 ms, or waits at most 1 ms on the device as the receive loop does; with
// loopQueries it also asks for the error state before each read, as the receive loop does.
enum class Bare { Pausing, Waiting, WaitingWithQueries };
double bareReaderMBps(Bare kind) {
    const bool waitOnDevice = kind != Bare::Pausing;
    testsupport::PtyPair pty;
    platform::SerialPort port;
    if (port.open(pty.slavePath()) != platform::SerialOpenResult::Ok)
        return 0;
    port.apply({115200, 8});
    QElapsedTimer t;
    t.start();
    std::thread writer = flood(pty);
    qsizetype got = 0;
    char buf[512];
    while (got < kFloodBytes) {
        if (kind == Bare::WaitingWithQueries)
            port.errorState();
        const int waiting = std::min(port.bytesWaiting(), 512);
        if (waiting <= 0) {
            if (waitOnDevice)
                port.waitReadable(1);
            else
                QThread::usleep(1000);
            continue;
        }
        got += port.read(buf, static_cast<std::size_t>(waiting));
    }
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    writer.join();
    return static_cast<double>(got) / (1024.0 * 1024.0) / s;
}

struct TerminalResult {
    double mbps = 0;
    std::uint32_t counted = 0;
    bool areaIntact = false;
    qint64 worstLateMs = 0;
};

TerminalResult terminal(bool hex) {
    testsupport::PtyPair pty;
    auto dialog = bench::OpenTerminalOnCom3(pty);
    QApplication::processEvents();
    linkterm::ResetSerialCounters();
    if (hex) {
        linkterm::SetControlChecked(1056, true);
        linkterm::MainDialogProc(1056, linkterm::kBnClicked);
    }
    linkterm::MainDialogProc(1009, linkterm::kBnClicked);

    TerminalResult r;
    QElapsedTimer lateness;
    lateness.start();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { r.worstLateMs = std::max(r.worstLateMs, lateness.restart() - 10); });
    tick.start();

    QElapsedTimer t;
    t.start();
    std::thread writer = flood(pty);
    while (linkterm::SerialRecvCount().value() < kFloodBytes && t.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    tick.stop();
    writer.join();
    r.counted = linkterm::SerialRecvCount().value();
    r.mbps = static_cast<double>(r.counted) / (1024.0 * 1024.0) / s;
    linkterm::CloseSerialPort(); // shows what was still queued
    // The area holds the newest data: the stream's last bytes, as text or as hexadecimal pairs.
    auto* area = dynamic_cast<linkterm::AreaText*>(linkterm::Control(1011));
    const QByteArray shown = area->bytes();
    const qsizetype tailBytes = hex ? shown.size() / 3 : shown.size();
    const QByteArray p = pattern();
    QByteArray tail;
    for (qsizetype at = kFloodBytes - tailBytes; at < kFloodBytes;) {
        const qsizetype in = at % p.size();
        const qsizetype n = std::min(p.size() - in, kFloodBytes - at);
        tail.append(p.constData() + in, n);
        at += n;
    }
    QByteArray expected;
    if (hex)
        linkterm::AppendHexPairs(expected, tail.constData(), tail.size());
    else
        expected = tail;
    r.areaIntact = shown.size() > area->textLimit() / 2 && shown == expected;
    dialog.reset();
    linkterm::ClearDispatch();
    return r;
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

    const double sleepingBare = bareReaderMBps(Bare::Pausing);
    const double bare = bareReaderMBps(Bare::Waiting);
    const double queryingBare = bareReaderMBps(Bare::WaitingWithQueries);
    const TerminalResult text = terminal(false);
    const TerminalResult hex = terminal(true);
    std::printf("flood of %lld bytes on a pseudo-terminal\n", static_cast<long long>(kFloodBytes));
    std::printf("bare reader (device layer only), pausing 1 ms when empty: %.1f MB/s\n",
                sleepingBare);
    std::printf("bare reader (device layer only), waiting on the device when empty: %.1f MB/s\n",
                bare);
    std::printf("bare reader as above, asking for the error state before each read: %.1f MB/s\n",
                queryingBare);
    for (const auto& [name, r] : {std::pair{"text", text}, std::pair{"hex", hex}}) {
        std::printf("terminal, %s display: %.1f MB/s to the counter (%.0f%% of bare), %u of %lld "
                    "bytes counted (%.0f%% of the querying bare reader), area %s, window at most "
                    "%lld ms late\n",
                    name, r.mbps, bare > 0 ? 100.0 * r.mbps / bare : 0.0, r.counted,
                    static_cast<long long>(kFloodBytes),
                    queryingBare > 0 ? 100.0 * r.mbps / queryingBare : 0.0,
                    r.areaIntact ? "holding the newest data" : "NOT as received",
                    static_cast<long long>(r.worstLateMs));
    }
    return 0;
}
