// The receive path in the real window: a pseudo-terminal floods the terminal's open serial port
// while its main dialog runs on the display (xcb under Xvfb, not offscreen), and the same floods
// go to `cat` and, where it is installed, GtkTerm in the same run.
//
// Floods: 1 MiB of text lines and 3 MiB of random bytes, each shown as text and as hexadecimal.
// For the terminal the time runs from the first byte written until every byte is counted, the
// area holds the newest data and has painted it ("shown"); "consumed" is until the last byte was
// counted. For the other readers it runs until the pseudo-terminal holds no unread byte any more
// ("consumed"); programs with a window are then watched until their picture stops changing
// ("shown": its last change). While the terminal floods, a 4 ms timer on its user-interface
// thread measures how late the event loop runs it (p50, p99, worst over the measured runs). Each
// terminal case of the text and random floods first runs once on its own row ("1st run"): it
// looks up the fonts for what it shows, as a user's first flood does; the other rows run with
// the fonts looked up; one more run of each ("scrolled") has scroll-back on and the view at the
// top of what the area held before the flood, and one more ("stamped") has 显示时间戳 and 分帧 on.
//
// bench_receive_window [--repeat N] [--random-only] [--gtkterm PROGRAM --shim LIBRARY]

#include "bench/terminal_on_pty.h"
#include "linkterm/areas/byte_area.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/text_encoding.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = QElapsedTimer;

QByteArray textFlood() {
    QByteArray out;
    for (int i = 0; out.size() < 1024 * 1024; ++i)
        out += QByteArray::number(i).rightJustified(6, '0') +
               " 2026-12-30 07:40:00.123 CH1=23.4 CH2=23.6 CH3=-2048 DI=0101 ok\r\n";
    out.truncate(1024 * 1024);
    return out;
}

// Lines of a device that prints Chinese, a little over 1 MiB in UTF-8, in the given encoding.
QByteArray chineseFlood(linkterm::TextEncoding encoding) {
    QString text;
    for (int i = 0; text.size() < 560 * 1024; ++i)
        text += QStringLiteral("%1 通道1 温度=23.4℃ 通道2 温度=23.6℃ 状态：正常 报警：无\r\n")
                    .arg(i, 6, 10, QLatin1Char('0'));
    return linkterm::encodeText(text, encoding);
}

QByteArray randomFlood() {
    QByteArray out(3 * 1024 * 1024, '\0');
    QRandomGenerator rng(4802);
    rng.fillRange(reinterpret_cast<quint32*>(out.data()), out.size() / 4);
    return out;
}

// Writes the flood to the master side in pieces of 4096; t0 is taken just before the first.
void feed(testsupport::PtyPair& pty, const QByteArray& flood, const Clock& clock,
          std::atomic<qint64>& t0) {
    t0.store(clock.nsecsElapsed());
    for (qsizetype at = 0; at < flood.size(); at += 4096)
        pty.write(flood.mid(at, 4096));
}

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

struct TerminalRun {
    double shownMs = 0;
    double consumedMs = 0;
    bool intact = false;
    std::vector<double> lateMs;
};

// Paints of the area's viewport: when, and which state of the area they drew.
struct PaintWatch : QObject {
    linkterm::ByteArea* area = nullptr;
    const Clock* clock = nullptr;
    qint64 lastPaintNs = 0;
    quint64 paintedRevision = ~quint64(0);
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            lastPaintNs = clock->nsecsElapsed();
            paintedRevision = area->revision();
        }
        return false;
    }
};

TerminalRun runTerminal(const QByteArray& flood, bool hex,
                        int encodingItem = linkterm::kUtf8MenuItem, bool scrolledUp = false,
                        bool stamped = false) {
    TerminalRun r;
    testsupport::PtyPair pty;
    auto dialog = bench::OpenTerminalOnCom3(pty);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    linkterm::ResetSerialCounters();
    linkterm::MainDialogProc(encodingItem, linkterm::kBnClicked);
    if (hex) {
        linkterm::SetControlChecked(1056, true);
        linkterm::MainDialogProc(1056, linkterm::kBnClicked);
    }
    linkterm::MainDialogProc(1009, linkterm::kBnClicked);
    auto* area = qobject_cast<linkterm::ByteArea*>(linkterm::Control(1011));
    if (stamped) { // 显示时间戳 and 分帧, as the 工具 menu's items set them
        linkterm::SetShowsStamps(true);
        linkterm::SetSplitsFrames(true);
        area->setShowStamps(true);
    }
    if (scrolledUp) {
        // Scroll-back on, and the view at the top of what the area already holds.
        area->setKeepPlaceWhenScrolledUp(true);
        QByteArray earlier;
        for (int i = 0; i < 2000; ++i)
            earlier += "earlier line " + QByteArray::number(i) + "\r\n";
        if (hex) {
            QByteArray pairs;
            linkterm::AppendHexPairs(pairs, earlier.constData(), earlier.size());
            earlier = pairs;
        }
        area->append(earlier);
        area->visibleRows();
        area->verticalScrollBar()->setValue(0);
    }

    Clock clock;
    clock.start();
    PaintWatch watch;
    watch.area = area;
    watch.clock = &clock;
    area->viewport()->installEventFilter(&watch);

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(4);
    qint64 lastTick = 0;
    bool flooding = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (flooding && lastTick > 0)
            r.lateMs.push_back(std::max(0.0, ms(now - lastTick) - 4.0));
        lastTick = now;
    });
    tick.start();

    const auto total = static_cast<std::uint32_t>(flood.size());
    std::atomic<qint64> t0{-1};
    qint64 consumedNs = -1;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (linkterm::SerialRecvCount().value() != total)
            return;
        if (consumedNs < 0)
            consumedNs = clock.nsecsElapsed();
        if (linkterm::ReceiveQueueOf(linkterm::SerialReceiveChannel()).queuedBytes() == 0 &&
            watch.paintedRevision == area->revision())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(120000);
    check.start();
    flooding = true;
    std::thread writer([&] { feed(pty, flood, clock, t0); });
    loop.exec();
    flooding = false;
    writer.join();

    r.consumedMs = consumedNs < 0 ? -1 : ms(consumedNs - t0.load());
    r.shownMs = consumedNs < 0 ? -1 : ms(watch.lastPaintNs - t0.load());
    // The area holds the newest data as it arrived.
    QByteArray expected = flood.right(hex ? area->length() / 3 : area->length());
    if (hex) {
        QByteArray pairs;
        linkterm::AppendHexPairs(pairs, expected.constData(), expected.size());
        expected = pairs;
    } else {
        expected.replace('\0', '\x07');
    }
    r.intact = consumedNs >= 0 && area->length() > 0 && area->bytes() == expected;
    linkterm::SetShowsStamps(false);
    linkterm::SetSplitsFrames(false);
    linkterm::CloseSerialPort();
    dialog.reset();
    linkterm::ClearDispatch();
    return r;
}

// Whether process pid holds path open.
bool holdsOpen(qint64 pid, const QString& path) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == path)
            return true;
    return false;
}

struct ExternalRun {
    double consumedMs = -1; // -1: it did not keep the port open or did not read everything
    double shownMs = -1;    // the last change of its window (programs with a window)
};

// The largest visible window of process pid, or 0.
WId windowOf(qint64 pid) {
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("for w in $(xdotool search --onlyvisible --pid %1); do eval $(xdotool "
                            "getwindowgeometry --shell $w); echo $((WIDTH * HEIGHT)) $w; done | "
                            "sort -n | tail -1")
                 .arg(pid)});
    p.waitForFinished(5000);
    return static_cast<WId>(p.readAllStandardOutput().trimmed().split(' ').value(1).toULongLong());
}

// Another reader of the pseudo-terminal: started on its slave path, fed, timed until nothing
// is left unread. With a window, it is then watched until its picture stops changing for
// 500 ms: the last change is when it had shown everything (the program may take in data faster
// than it shows it).
ExternalRun runExternal(const QString& program, QStringList args, const QStringList& extraEnv,
                        const QByteArray& flood, const std::function<void(qint64 pid)>& prepare,
                        bool watchWindow) {
    ExternalRun r;
    testsupport::PtyPair pty;
    for (QString& a : args)
        a.replace(QStringLiteral("%PORT"), pty.slavePath());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : extraEnv)
        env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return r;
    Clock waited;
    waited.start();
    while (!holdsOpen(process.processId(), pty.slavePath()) && waited.elapsed() < 10000)
        QThread::msleep(20);
    if (!holdsOpen(process.processId(), pty.slavePath())) {
        process.kill();
        process.waitForFinished(2000);
        return r;
    }
    if (prepare)
        prepare(process.processId());
    const WId window = watchWindow ? windowOf(process.processId()) : 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage last = window ? screen->grabWindow(window).toImage() : QImage();
    Clock clock;
    clock.start();
    std::atomic<qint64> t0{0};
    std::atomic<bool> fed{false};
    std::thread writer([&] {
        feed(pty, flood, clock, t0);
        fed.store(true);
    });
    // Consumed once nothing is unread three polls in a row (the last piece may still be on its
    // way into the line's buffer at the first).
    qint64 firstEmpty = -1, lastChange = -1;
    int emptyPolls = 0;
    while (clock.elapsed() < 120000) {
        if (fed.load() && emptyPolls < 3) {
            if (pty.slaveUnread() == 0) {
                if (emptyPolls++ == 0)
                    firstEmpty = clock.nsecsElapsed();
            } else {
                emptyPolls = 0;
            }
        }
        if (window) {
            const QImage now = screen->grabWindow(window).toImage();
            if (now != last) {
                lastChange = clock.nsecsElapsed();
                last = now;
            }
        }
        if (emptyPolls >= 3 &&
            (!window || clock.nsecsElapsed() - std::max(lastChange, firstEmpty) > 500'000'000))
            break;
        QThread::usleep(window ? 2000 : 500);
    }
    writer.join();
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(2000);
    if (emptyPolls >= 3 && running) {
        r.consumedMs = ms(firstEmpty - t0.load());
        r.shownMs = window ? ms(std::max(lastChange, firstEmpty) - t0.load()) : r.consumedMs;
    }
    return r;
}

void run(const QString& shellLine) {
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), shellLine});
}

// GtkTerm's window sits at the top left (no window manager under Xvfb); its View menu chooses
// hexadecimal display.
void gtktermToHex(qint64) {
    QThread::msleep(1500); // the window is up
    run(QStringLiteral("xdotool mousemove 358 12 click 1; sleep 0.3; xdotool mousemove 406 62 "
                       "click 1; sleep 0.3"));
}

// GtkTerm asks to confirm that it made its configuration file at its first start, and opens the
// port only after that: one start in the configuration folder of the run does it.
void prepareGtktermConfig(const QString& gtkterm, const QString& shim, const QString& folder) {
    testsupport::PtyPair pty;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    env.insert(QStringLiteral("LD_PRELOAD"), shim);
    process.setProcessEnvironment(env);
    process.start(gtkterm, {QStringLiteral("--port"), pty.slavePath()});
    process.waitForStarted(5000);
    QThread::msleep(2000);
    // Without a window manager nothing has the focus: click the box's button (at the bottom
    // middle of the narrowest window of the program).
    run(QStringLiteral(
            "for w in $(xdotool search --onlyvisible --pid %1); do eval $(xdotool "
            "getwindowgeometry --shell $w); echo $WIDTH $X $Y $HEIGHT; done | sort -n | head -1 "
            "| { read w x y h; xdotool mousemove $((x + w / 2)) $((y + h - 18)) click 1; }")
            .arg(process.processId()));
    for (int i = 0; i < 50 && !QFile::exists(folder + QStringLiteral("/.gtktermrc")); ++i)
        QThread::msleep(100);
    QThread::msleep(500); // written whole
    process.terminate();
    if (!process.waitForFinished(2000))
        process.kill();
    process.waitForFinished(2000);
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    int repeat = 3;
    QString gtkterm, shim;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--repeat")
            repeat = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--gtkterm")
            gtkterm = args[i + 1];
        else if (args[i] == "--shim")
            shim = QFileInfo(args[i + 1]).absoluteFilePath();
    }
    std::printf("platform: %s, median of %d runs\n", qPrintable(QGuiApplication::platformName()),
                repeat);
    platform::MessageBoxRecorder boxes;
    platform::setSerialDiscoveryForTesting(
        [] { return std::vector<platform::DiscoveredSerialPort>{}; });

    std::vector<std::pair<const char*, QByteArray>> floods = {{"1 MiB text", textFlood()},
                                                              {"3 MiB random", randomFlood()}};
    const bool randomOnly = args.contains(QStringLiteral("--random-only"));
    if (randomOnly)
        floods.erase(floods.begin());
    std::printf("%-14s %-22s %12s %12s %28s\n", "flood", "reader", "shown (ms)", "consumed (ms)",
                "window late p50/p99/max (ms)");
    // The same Chinese lines as UTF-8 and as GB18030 (fewer bytes), each shown as text in its
    // encoding: the time to show the same text.
    std::vector<std::tuple<const char*, int, linkterm::TextEncoding>> chinese = {
        {"linkterm, UTF-8", linkterm::kUtf8MenuItem, linkterm::TextEncoding::Utf8},
        {"linkterm, GB18030", linkterm::kGb18030MenuItem, linkterm::TextEncoding::Gb18030}};
    if (randomOnly)
        chinese.clear();
    for (const auto& [reader, item, encoding] : chinese) {
        const QByteArray flood = chineseFlood(encoding);
        std::vector<double> shown, consumed, late;
        bool intact = true;
        runTerminal(flood, false, item);
        for (int i = 0; i < repeat; ++i) {
            const TerminalRun r = runTerminal(flood, false, item);
            shown.push_back(r.shownMs);
            consumed.push_back(r.consumedMs);
            late.insert(late.end(), r.lateMs.begin(), r.lateMs.end());
            intact = intact && r.intact;
        }
        std::printf("%-14s %-22s %12.1f %12.1f %15.1f / %.1f / %.1f  (%zd bytes)%s\n",
                    "Chinese text", reader, median(shown), median(consumed), percentile(late, 0.5),
                    percentile(late, 0.99), percentile(late, 1.0),
                    static_cast<ssize_t>(flood.size()), intact ? "" : "  AREA NOT AS RECEIVED");
    }
    for (const auto& [name, flood] : floods) {
        for (bool hex : {false, true}) {
            std::vector<double> shown, consumed, late;
            bool intact = true;
            double worst = 0;
            // The first run loads the fonts for what the flood shows, as a user's first flood
            // does: its own row, then the runs with the fonts loaded.
            const TerminalRun first = runTerminal(flood, hex);
            std::printf("%-14s %-22s %12.1f %12.1f %15.1f / %.1f / %.1f%s\n", name,
                        hex ? "linkterm, hex, 1st run" : "linkterm, text, 1st run", first.shownMs,
                        first.consumedMs, percentile(first.lateMs, 0.5),
                        percentile(first.lateMs, 0.99), percentile(first.lateMs, 1.0),
                        first.intact ? "" : "  AREA NOT AS RECEIVED");
            for (int i = 0; i < repeat; ++i) {
                const TerminalRun r = runTerminal(flood, hex);
                shown.push_back(r.shownMs);
                consumed.push_back(r.consumedMs);
                late.insert(late.end(), r.lateMs.begin(), r.lateMs.end());
                worst = std::max(worst, percentile(r.lateMs, 1.0));
                intact = intact && r.intact;
            }
            std::printf("%-14s %-22s %12.1f %12.1f %15.1f / %.1f / %.1f%s\n", name,
                        hex ? "linkterm, hexadecimal" : "linkterm, text", median(shown),
                        median(consumed), percentile(late, 0.5), percentile(late, 0.99), worst,
                        intact ? "" : "  AREA NOT AS RECEIVED");
            // The same with scroll-back on and the view scrolled up (it stays where it is).
            const TerminalRun up = runTerminal(flood, hex, linkterm::kUtf8MenuItem, true);
            std::printf("%-14s %-22s %12.1f %12.1f %15.1f / %.1f / %.1f%s\n", name,
                        hex ? "linkterm, hex, scrolled" : "linkterm, text, scrolled", up.shownMs,
                        up.consumedMs, percentile(up.lateMs, 0.5), percentile(up.lateMs, 0.99),
                        percentile(up.lateMs, 1.0), up.intact ? "" : "  AREA NOT AS RECEIVED");
            // The same with time stamps and frames on.
            const TerminalRun st = runTerminal(flood, hex, linkterm::kUtf8MenuItem, false, true);
            std::printf("%-14s %-22s %12.1f %12.1f %15.1f / %.1f / %.1f%s\n", name,
                        hex ? "linkterm, hex, stamped" : "linkterm, text, stamped", st.shownMs,
                        st.consumedMs, percentile(st.lateMs, 0.5), percentile(st.lateMs, 0.99),
                        percentile(st.lateMs, 1.0), st.intact ? "" : "  AREA NOT AS RECEIVED");
        }
        std::vector<double> cat;
        for (int i = 0; i < repeat; ++i)
            cat.push_back(
                runExternal(QStringLiteral("cat"), {QStringLiteral("%PORT")}, {}, flood, {}, false)
                    .consumedMs);
        std::printf("%-14s %-22s %12s %12.1f\n", name, "cat", "", median(cat));
        if (gtkterm.isEmpty())
            continue;
        const QString gtktermConfig = config.path() + QStringLiteral("/gtkterm");
        if (!QFile::exists(gtktermConfig + QStringLiteral("/.gtktermrc"))) {
            // A blinking cursor would keep its window changing.
            QDir().mkpath(gtktermConfig + QStringLiteral("/gtk-3.0"));
            QFile settings(gtktermConfig + QStringLiteral("/gtk-3.0/settings.ini"));
            if (settings.open(QIODevice::WriteOnly))
                settings.write("[Settings]\ngtk-cursor-blink=false\n");
            settings.close();
            prepareGtktermConfig(gtkterm, shim, gtktermConfig);
        }
        for (bool hex : {false, true}) {
            std::vector<double> shown, consumed;
            for (int i = 0; i < repeat; ++i) {
                const ExternalRun r = runExternal(
                    gtkterm,
                    {QStringLiteral("--port"), QStringLiteral("%PORT"), QStringLiteral("--speed"),
                     QStringLiteral("115200")},
                    {QStringLiteral("LD_PRELOAD=") + shim,
                     QStringLiteral("XDG_CONFIG_HOME=") + gtktermConfig},
                    flood,
                    hex ? std::function<void(qint64)>(gtktermToHex)
                        : [](qint64) { QThread::msleep(1500); },
                    true);
                shown.push_back(r.shownMs);
                consumed.push_back(r.consumedMs);
            }
            std::printf("%-14s %-22s %12.1f %12.1f\n", name,
                        hex ? "GtkTerm, hexadecimal" : "GtkTerm, text", median(shown),
                        median(consumed));
        }
    }
    return 0;
}
