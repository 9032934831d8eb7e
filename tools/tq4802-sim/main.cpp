// tq4802-sim: a simulated TQ4802 on a pseudo-terminal, registered in the serial device map, and
// on the network paths of --listen.

#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_device_map.h"
#include "platform/termination_signal.h"
#include "tools/tq4802-sim/frame_assembler.h"
#include "tools/tq4802-sim/network_listener.h"
#include "tools/tq4802-sim/sim_options.h"
#include "tools/tq4802-sim/simulated_module.h"
#include "tools/tq4802-sim/state_file.h"

#include <QByteArray>
#include <QTime>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace tq4802sim;

namespace {

// Only the pseudo-terminal loop waits this long before an answer; the network paths reply without
// it.
constexpr unsigned kTurnaroundMs = 3;
constexpr unsigned kIdleWaitMs = 100;

// Four bytes of buffer hold the longest piece: a space, two digits and the terminating null. The
// space comes before every byte but the first, so 0x01 0x03 gives "01 03".
std::string hex(const Bytes& b) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        out += buf;
    }
    return out;
}

// Callers hold moduleMutex, so the rx and tx lines of one request are not separated by those of
// another path.
void logLine(const std::string& text) {
    const QByteArray now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    std::fprintf(stderr, "%s %s\n", now.constData(), text.c_str());
    std::fflush(stderr);
}

// Codes other than 1 and 2 read as no parity; stopText falls back to one stop bit in the same way.
const char* parityLetter(std::uint16_t code) {
    return code == 1 ? "O" : code == 2 ? "E" : "N";
}
const char* stopText(std::uint16_t code) {
    return code == 1 ? "1.5" : code == 2 ? "2" : "1";
}

std::string lineText(const SimulatedModule& m) {
    return "station " + std::to_string(m.station()) + ", " + std::to_string(m.rate()) + " bit/s 8" +
           parityLetter(m.parityCode()) + stopText(m.stopBitCode());
}

// The network paths of --listen, each announced with the port it got; fewer than asked for
// when one could not start (the reason is printed).
std::vector<std::unique_ptr<NetworkListener>>
startListeners(const SimOptions& opt, SimulatedModule& module, std::mutex& moduleMutex) {
    std::vector<std::unique_ptr<NetworkListener>> listeners;
    // A network path has no line rate of its own: the line behind it runs at the module's.
    const auto handler = [&opt, &module, &moduleMutex](const Bytes& frame) {
        // Held until the return, so that handling a request, saving its change and logging it
        // finish before another path reaches the module.
        const std::lock_guard lock(moduleMutex);
        const platform::Tick now = platform::tickCount();
        // Stop-bit codes 1 (1.5) and 2 (2) both count as two stop bits, the same rule the
        // pseudo-terminal loop applies.
        const LineFraming own{module.rate(), module.stopBitCode() != 0};
        const auto result = module.handle(frame, own, now);
        if (opt.verbose)
            logLine("rx " + hex(frame) + "  (" + result.note + ")");
        if (result.answer && opt.verbose)
            logLine("tx " + hex(*result.answer));
        // A failed save is only logged; the answer still goes out and the module keeps the new
        // setting in memory.
        if (result.configChanged && !opt.stateFile.empty() &&
            !saveState(opt.stateFile, module.config()))
            logLine("cannot write the state file " + opt.stateFile);
        if ((result.restarted || result.configChanged) && opt.verbose)
            logLine("module: " + lineText(module));
        return result.answer;
    };
    // Takes the mutex itself, which is not recursive, so it must not be called by code that
    // already holds it.
    const auto gap = [&module, &moduleMutex] {
        const std::lock_guard lock(moduleMutex);
        return frameGapMs(module.charTimeUs());
    };
    for (const ListenAddress& address : opt.listen) {
        auto listener = std::make_unique<NetworkListener>(address, handler, gap);
        if (!listener->start()) {
            std::fprintf(stderr, "tq4802-sim: cannot listen on %s: %s\n",
                         address.url(address.port).c_str(), listener->error().c_str());
            // The first failure ends the loop. The listeners already running are still returned,
            // and main sees from the shorter list that one is missing.
            break;
        }
        // With a pseudo-terminal the COM line has to come first on standard output, so main prints
        // these lines later.
        if (!opt.pseudoTerminal)
            std::printf("tq4802-sim: listening on %s\n", listener->url().c_str());
        listeners.push_back(std::move(listener));
    }
    std::fflush(stdout);
    return listeners;
}

} // namespace

// Sets up in the order options, state file, device registration, module, listeners, then serves
// until a termination signal. Returns 2 for bad options, 1 when a part of the setup fails and 0
// after a normal end.
int main(int argc, char** argv) {
    const auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "tq4802-sim: %s\nTry tq4802-sim --help.\n", parsed.error.c_str());
        return 2;
    }
    const SimOptions& opt = *parsed.options;
    // Answered before anything with an outside effect, so asking for help touches neither the
    // state file nor the device map.
    if (opt.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    platform::installTerminationHandlers();

    ModuleConfig config;
    if (!opt.stateFile.empty()) {
        std::string why;
        const auto loaded = loadState(opt.stateFile, config, &why);
        if (!loaded) {
            std::fprintf(stderr, "tq4802-sim: cannot read the state file %s: %s\n",
                         opt.stateFile.c_str(), why.c_str());
            return 1;
        }
        config = *loaded;
    }
    // Options given on the command line win over the loaded file; those left out keep the file's
    // value, or the default without a file.
    if (opt.station)
        config.station = *opt.station;
    if (opt.baudCode)
        config.baudCode = *opt.baudCode;
    if (opt.parityCode)
        config.parityCode = *opt.parityCode;
    if (opt.stopBitCode)
        config.stopBitCode = *opt.stopBitCode;
    std::string whyNotSaved;
    // Saving right away puts the command-line settings into the file and finds an unwritable file
    // before any device is registered.
    if (!opt.stateFile.empty() && !saveState(opt.stateFile, config, &whyNotSaved)) {
        std::fprintf(stderr, "tq4802-sim: cannot write the state file %s: %s\n",
                     opt.stateFile.c_str(), whyNotSaved.c_str());
        return 1;
    }

    ModuleOptions moduleOptions;
    moduleOptions.broken = opt.broken;
    moduleOptions.digitalInputs = opt.digitalInputs;
    moduleOptions.restartGuard = opt.restartGuard;
    moduleOptions.resetGuard = opt.resetGuard;
    // A fixed --seed starts the noise generator the same way on each run.
    moduleOptions.seed = opt.seed ? *opt.seed : std::random_device{}();

    platform::PseudoTerminal pty;
    std::optional<int> com;
    if (opt.pseudoTerminal) {
        if (!pty.open()) {
            std::perror("tq4802-sim: cannot create a pseudo-terminal");
            return 1;
        }
        com = platform::registerSerialDevice(pty.slavePath(), opt.comNumber);
    }
    const QString path = pty.slavePath();
    // The message depends on whether a certain number was asked for: above 0 the failure is put
    // down to a taken name, otherwise to the map itself.
    if (opt.pseudoTerminal && !com) {
        if (opt.comNumber > 0)
            std::fprintf(stderr, "tq4802-sim: COM%d names another device in %s\n", opt.comNumber,
                         platform::serialDeviceMapFile().toLocal8Bit().constData());
        else
            std::fprintf(stderr, "tq4802-sim: cannot register in the serial device map %s\n",
                         platform::serialDeviceMapFile().toLocal8Bit().constData());
        return 1;
    }

    SimulatedModule module(config, moduleOptions, platform::tickCount());
    // The pseudo-terminal and every network client reach the one module, a request at a time.
    std::mutex moduleMutex;
    auto listeners = startListeners(opt, module, moduleMutex);
    if (listeners.size() != opt.listen.size()) {
        // The client threads are joined here, before the module they use goes away; the COM name
        // must be removed by hand, as this return skips the normal end.
        listeners.clear();
        if (com)
            platform::unregisterSerialDevice(*com, path);
        return 1;
    }
    // A failed registration has already returned, so an empty com can only mean --no-pty here.
    if (!com) {
        std::printf("tq4802-sim: TQ4802 (%s) on the network only; Ctrl+C ends it\n",
                    lineText(module).c_str());
        std::fflush(stdout);
        while (!platform::terminationRequested())
            platform::sleepMs(kIdleWaitMs);
        listeners.clear();
        std::printf("tq4802-sim: ended\n");
        return 0;
    }
    // First line for scripts: the COM name and the device path.
    std::printf("COM%d %s\n", *com, path.toLocal8Bit().constData());
    for (const auto& listener : listeners)
        std::printf("tq4802-sim: listening on %s\n", listener->url().c_str());
    std::printf("tq4802-sim: TQ4802 (%s) on COM%d = %s; Ctrl+C ends it\n", lineText(module).c_str(),
                *com, path.toLocal8Bit().constData());
    std::fflush(stdout);

    FrameAssembler frames;
    frames.setGapMs(frameGapMs(module.charTimeUs()));
    // Each round waits for bytes or for the silence that ends a frame, then handles every frame
    // that is complete.
    while (!platform::terminationRequested()) {
        // Negative means no frame is under way. The read then waits up to 100 ms, so a termination
        // request is still noticed; otherwise it waits just until the frame is due.
        const int due = frames.msUntilDue(platform::tickCount());
        const QByteArray chunk = pty.read(due < 0 ? 100 : due);
        // Taken after the read, which may have waited, and used for both feed and take so that
        // they judge the silence by the same moment.
        const platform::Tick now = platform::tickCount();
        if (!chunk.isEmpty())
            frames.feed(Bytes(chunk.begin(), chunk.end()), now);
        while (const auto frame = frames.take(now)) {
            const std::lock_guard lock(moduleMutex);
            // Asked for each frame because the master may change its rate between requests, as a
            // scan over rates does. If the settings cannot be read, framing keeps its defaults.
            const auto line = pty.lineSettings();
            LineFraming framing;
            if (line) {
                framing.rate = line->baudRate;
                framing.twoStopBits = line->stopBits != platform::SerialStopBits::One;
            }
            const auto result = module.handle(*frame, framing, now);
            if (opt.verbose)
                logLine("rx " + hex(*frame) + "  (" + result.note + ")");
            // A changed setting is kept before it is answered, as the network paths do: a master
            // that has its answer finds the write in the state file, even if the simulator is
            // stopped the moment after.
            if (result.configChanged && !opt.stateFile.empty() &&
                !saveState(opt.stateFile, module.config(), &whyNotSaved))
                logLine("cannot write the state file " + opt.stateFile + ": " + whyNotSaved +
                        " (it keeps the settings it had)");
            if (result.answer) {
                // The lock is still held during the pause and the write, so network requests wait
                // until this answer is out.
                platform::sleepMs(kTurnaroundMs);
                // The character time comes with the result instead of from the module, because the
                // request may have just restarted it at another rate.
                pty.write(QByteArray(reinterpret_cast<const char*>(result.answer->data()),
                                     static_cast<qsizetype>(result.answer->size())),
                          result.answerCharTimeUs);
                if (opt.verbose)
                    logLine("tx " + hex(*result.answer));
            }
            // The silence that ends a frame depends on the character time, so the assembler needs
            // the new gap before the next bytes arrive.
            if (result.restarted || result.configChanged) {
                frames.setGapMs(frameGapMs(module.charTimeUs()));
                if (opt.verbose)
                    logLine("module: " + lineText(module));
            }
        }
    }

    // Joins the client threads first, so no request is being handled while the COM name is
    // removed.
    listeners.clear();
    platform::unregisterSerialDevice(*com, path);
    std::printf("tq4802-sim: ended, COM%d removed from the serial device map\n", *com);
    std::fflush(stdout);
    return 0;
}
