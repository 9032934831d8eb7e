// A TCP flood from socat captured to a file by the terminal's network side ("保存至文件",
// TCP server role), against socat writing the same stream to a file itself, in the same run.
// Each figure is the best of three: from the sender's start until the last byte is in the file.

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/file_commands.h"
#include "linkterm/datapath/capture_file.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_commands.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/network_adapters.h"
#include "platform/socket_events.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a file with 200 MB of pseudo-random bytes and has socat send it over loopback TCP to
// another socat, to the terminal capturing text and to the terminal capturing hexadecimal, in that
// order in each round. A run gives its seconds, or 0 when the output file does not have the
// expected size, and main keeps the highest rate of each kind. The terminal is driven by setting
// its controls and calling its dialog procedure, so protocol, port, open button and capture box
// must come in that order before the sender starts. Dispatch and network counters outlive a run,
// so each terminal run sets them up anew.
constexpr qint64 kFloodBytes = 200 * 1000 * 1000;
constexpr int kRounds = 3;

QString socat() {
    return QStandardPaths::findExecutable(QStringLiteral("socat"));
}

// Port 0 lets the system pick an unused port. The probe stops listening when it is destroyed on
// return, which leaves the number for the real listener to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A file that cannot be opened gives the hash of no data, which differs from that of a source with
// content.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        h.addData(&f);
    return h.result().toHex();
}

// The retry options let the sender start before the listener is ready: it tries again every 10 ms,
// up to 100 times, so for about a second.
bool startSender(QProcess& sender, const QString& source, quint16 port) {
    sender.start(socat(), {QStringLiteral("-u"), QStringLiteral("OPEN:") + source,
                           QStringLiteral("TCP:127.0.0.1:%1,retry=100,interval=0.01").arg(port)});
    return sender.waitForStarted();
}

// socat listens and writes what arrives to the file, until the sender's end of stream.
double socatSeconds(const QString& source, const QString& out) {
    const quint16 port = freePort();
    QProcess receiver;
    // The same output path is used in every round. Without trunc, a file left by the round before
    // would already have the right size and pass the check below even if nothing arrived.
    receiver.start(socat(), {QStringLiteral("-u"),
                             QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                             QStringLiteral("OPEN:%1,creat,trunc").arg(out)});
    if (!receiver.waitForStarted())
        return 0;
    QProcess sender;
    QElapsedTimer t;
    // The clock starts before the sender's process does, so launch and connection count in the
    // figure, as they do in the terminal's run.
    t.start();
    if (!startSender(sender, source, port))
        return 0;
    // The receiver exits at the end of the stream, after its last write, so its exit marks the end
    // of the measured time.
    receiver.waitForFinished(300000);
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    sender.waitForFinished(30000);
    return QFileInfo(out).size() == kFloodBytes ? s : 0;
}

// The terminal listens as TCP server and captures to the file.
double terminalSeconds(const QString& source, const QString& out, bool hex) {
    platform::FileDialogRecorder dialogs;
    linkterm::ClearDispatch();
    linkterm::RegisterShellCommands();
    linkterm::RegisterNetworkChannel();
    linkterm::RegisterFileCommands();
    auto dialog = linkterm::CreateMainDialog();
    dialog->show();
    QApplication::processEvents();
    linkterm::ResetNetCounters();
    const quint16 port = freePort();
    // Each control gets its state before its handler is called, and role and port are set before
    // the button that opens the listener.
    linkterm::SetListSelection(linkterm::kProtocolList, linkterm::kTcpServer);
    linkterm::MainDialogProc(linkterm::kProtocolList, linkterm::kCbnSelChange);
    linkterm::SetControlText(linkterm::kLocalPortEdit, QString::number(port));
    linkterm::MainDialogProc(linkterm::kNetOpenButton, linkterm::kBnClicked);
    linkterm::SetControlChecked(1060, hex);
    // The output path is handed over before the handler of 1145 runs, since that call starts the
    // capture.
    dialogs.script({out});
    linkterm::SetControlChecked(1145, true);
    linkterm::MainDialogProc(1145, linkterm::kBnClicked);

    QProcess sender;
    QElapsedTimer t;
    t.start();
    double s = 0;
    // If socat does not start, s stays 0 and the teardown below still runs.
    if (startSender(sender, source, port)) {
        // The window's thread sleeps in its event loop, as it does in the program.
        QEventLoop loop;
        QTimer poll;
        // Checked every 2 ms, so the end is noticed slightly late: at 1000 MB/s the flood takes
        // 200 ms, and 2 ms of that is 1 %. The 300 s limit ends a run in which bytes went missing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (linkterm::NetRecvCount().value() >= kFloodBytes || t.elapsed() > 300000)
                loop.quit();
        });
        poll.start(2);
        loop.exec();
        // The file is closed while the clock still runs, so data written out at that moment is
        // part of the time.
        linkterm::SetControlChecked(1145, false);
        linkterm::MainDialogProc(1145, linkterm::kBnClicked); // closes the file
        s = static_cast<double>(t.nsecsElapsed()) / 1e9;
        sender.waitForFinished(30000);
    }
    // Taken down in the reverse order of the setup: network, window, dispatch.
    linkterm::CloseNetwork();
    dialog.reset();
    linkterm::ClearDispatch();
    platform::shutdownSocketEvents();
    // Hexadecimal text takes three characters a byte, so 200,000,000 received bytes must give a
    // file of 600,000,000. The size alone is checked; main compares the content of the text
    // capture.
    return QFileInfo(out).size() == (hex ? 3 : 1) * kFloodBytes ? s : 0;
}

// Decimal megabytes: 0.5 s gives 400 MB/s. The 0 of a failed run gives 0 instead of a division by
// zero, so it cannot become the best.
double mbps(double seconds) {
    return seconds > 0 ? static_cast<double>(kFloodBytes) / 1e6 / seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Set before QApplication exists, so settings are looked up in an empty temporary directory
    // and not in the user's own. It is declared before app and so is removed after app is gone.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    if (socat().isEmpty()) {
        std::printf("socat is not installed: no baseline, nothing measured\n");
        return 0;
    }
    platform::MessageBoxRecorder boxes;
    // The one adapter listed is loopback, the address the sender connects to, whatever the machine
    // really has.
    platform::setAdapterListingForTesting([] {
        return std::optional<std::vector<platform::NetworkAdapter>>(
            {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}}});
    });

    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        QByteArray piece(1 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run of the program.
        QRandomGenerator gen(4802);
        for (qint64 done = 0; done < kFloodBytes; done += piece.size()) {
            gen.fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
            // The last piece is cut to fit: 190 whole pieces make 199,229,440 bytes, and the 191st
            // adds the remaining 770,560. The enclosing block then closes the file before it is
            // hashed and sent.
            f.write(piece.constData(), std::min<qint64>(piece.size(), kFloodBytes - done));
        }
    }
    const QByteArray sourceHash = fileHash(source);
    const QString socatOut = dir.filePath("socat.out");
    const QString textOut = dir.filePath("text.txt");
    const QString hexOut = dir.filePath("hex.txt");

    double bestSocat = 0, bestText = 0, bestHex = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double a = socatSeconds(source, socatOut);
        const double b = terminalSeconds(source, textOut, false);
        const double c = terminalSeconds(source, hexOut, true);
        bestSocat = std::max(bestSocat, mbps(a));
        bestText = std::max(bestText, mbps(b));
        bestHex = std::max(bestHex, mbps(c));
        // Gives back 600 MB of disk space before the next round.
        QFile::remove(hexOut);
    }
    // The text file is kept through the loop, so this compares what the last round left.
    const bool textIntact = fileHash(textOut) == sourceHash;
    std::printf("TCP flood of %lld bytes from socat over loopback, captured to a file (best of "
                "%d)\n",
                static_cast<long long>(kFloodBytes), kRounds);
    std::printf("socat writing the stream to a file: %.1f MB/s\n", bestSocat);
    std::printf("terminal, text capture: %.1f MB/s (%.2f of socat), file %s\n", bestText,
                bestSocat > 0 ? bestText / bestSocat : 0.0,
                textIntact ? "equal to the source" : "NOT equal to the source");
    std::printf("terminal, hexadecimal capture: %.1f MB/s of received bytes (%.2f of socat; the "
                "file is three times the size)\n",
                bestHex, bestSocat > 0 ? bestHex / bestSocat : 0.0);
    return 0;
}
