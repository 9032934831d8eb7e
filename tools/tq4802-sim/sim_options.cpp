/*
 * Turns the command line into SimOptions and holds the help text. parseOptions reads the arguments
 * in one pass, using number() for numeric values and parseListenAddress() for network paths, and
 * stops at the first one it cannot accept with a message for the user. Module settings that are
 * not given stay empty, which lets the caller keep those of the state file. Nothing is opened or
 * changed here, so a file name or address that parses can still fail later.
 */
#include "tools/tq4802-sim/sim_options.h"

#include "thermocfg/module/guard_values.h"
#include "tools/tq4802-sim/module_config.h"

#include <algorithm>
#include <charconv>

namespace tq4802sim {

namespace {

// A whole number in decimal, or hexadecimal with 0x, or binary with 0b.
std::optional<long> number(const std::string& s) {
    int base = 10;
    std::size_t at = 0;
    // A bare "0x" is too short to count as a prefix; it is read as decimal, stops at the x and is
    // refused.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        at = 2;
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
        base = 2;
        at = 2;
    }
    long v = 0;
    const char* end = s.data() + s.size();
    // from_chars knows no prefixes, so reading starts after it: "0b0101" is read from position 2
    // in base 2 and gives 5. A minus sign is accepted, so callers test the lower bound themselves.
    const auto r = std::from_chars(s.data() + at, end, v, base);
    // The whole text must be used up, which refuses "12a"; an empty text fails as well.
    if (r.ec != std::errc() || r.ptr != end || at == s.size())
        return std::nullopt;
    return v;
}

} // namespace

// The port is passed in because the one asked for may be 0, and the system's choice is known only
// once the socket is bound.
std::string ListenAddress::url(std::uint16_t actualPort) const {
    return std::string(kind == Kind::ModbusTcp ? "modbus-tcp://" : "rtu-tcp://") + address + ":" +
           std::to_string(actualPort);
}

std::optional<ListenAddress> parseListenAddress(const std::string& text) {
    ListenAddress a;
    std::string rest;
    for (const auto& [scheme, kind] :
         {std::pair{std::string("rtu-tcp://"), ListenAddress::Kind::RtuOverTcp},
          std::pair{std::string("modbus-tcp://"), ListenAddress::Kind::ModbusTcp}})
        if (text.rfind(scheme, 0) == 0) {
            a.kind = kind;
            rest = text.substr(scheme.size());
        }
    const auto colon = rest.rfind(':');
    if (rest.empty() || colon == std::string::npos || colon == 0)
        return std::nullopt;
    a.address = rest.substr(0, colon);
    const std::string port = rest.substr(colon + 1);
    // Read into an int so that 65536 is seen as too large; in 16 bits it would become 0, which
    // asks the system to choose a port.
    int value = -1;
    const auto r = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || r.ec != std::errc() || r.ptr != port.data() + port.size() || value < 0 ||
        value > 65535)
        return std::nullopt;
    // Checks the form only, digits and exactly three dots. Host names are refused here, while an
    // address this machine does not have shows up when the listener starts.
    int dots = 0;
    for (const char c : a.address) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return std::nullopt;
    }
    if (dots != 3)
        return std::nullopt;
    a.port = static_cast<std::uint16_t>(value);
    return a;
}

SimOptions::SimOptions()
    : restartGuard(thermocfg::kDefaultRestartGuard), resetGuard(thermocfg::kDefaultResetGuard) {}

// The option names and ranges are repeated by hand from parseOptions, so a change there needs one
// here.
std::string helpText() {
    return R"(Usage: tq4802-sim [options]

A simulated TQ4802 temperature transmitter on a pseudo-terminal. It registers the
pseudo-terminal in the serial device map under a COM name, prints the name and the device
path, and answers Modbus-RTU requests (functions 03, 06 and 0x10) on it until it is ended
with Ctrl+C or SIGTERM; then it removes its COM name from the map again.

Module settings (override the state file):
  --station N        station address, 1 to 247 (default 1)
  --rate BPS         line rate: 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000,
                     57600 or 115200 (default 9600)
  --parity P         none, odd or even (default none)
  --stop S           stop bits: 1, 1.5 or 2 (default 1)

Simulator:
  --com N            register as COMN (default: the lowest free number); fails when COMN
                     names another device
  --state FILE       keep the module's settings in FILE: loaded at start, saved after every
                     write, so writes survive a restart of the simulator
  --broken LIST      channels whose sensor reads as broken, e.g. 2 or 1,4 (value -2048)
  --inputs MASK      digital inputs 1 to 4 as bits 0 to 3, e.g. 5, 0x5 or 0b0101 (default 0)
  --restart-guard V  the value register 0x0025 expects to restart (default 0x55AA)
  --reset-guard V    the value register 0x0109 expects to reset (default 0xA55A)
  --seed N           seed of the measurement noise (default: random)
  --listen URL       also answer on the network: rtu-tcp://ADDRESS:PORT carries the serial
                     frames over TCP (as a serial device server does), modbus-tcp://ADDRESS:PORT
                     speaks Modbus TCP (as a gateway does); ADDRESS is an IPv4 address such as
                     127.0.0.1, PORT 0 lets the system choose; may be given more than once;
                     prints "tq4802-sim: listening on URL" with the port it got
  --no-pty           no pseudo-terminal and no COM name: only the --listen paths
  -v, --verbose      log every request and answer as hexadecimal text on standard error
  -h, --help         show this text

Behaviour:
  - The module answers only when the line runs at its rate (a scan over rates finds it at the
    right one); answers go out one character time per byte after a short turnaround.
  - Station 0 is the broadcast address: writes are done without an answer, reads are answered.
  - Writes to the station, rate, parity and stop-bit registers are stored (and read back) at
    once, and take effect when the module restarts (register 0x0025).
  - The reset (register 0x0109) works within 2 seconds after a start or restart: it echoes
    the request, then the module runs at 9600, 8 N 1, station 1.
  - Wrong CRC and other stations: no answer. What the module cannot do: exception 01
    (function), 02 (register) or 03 (value).
)";
}

// A repeated option replaces its earlier value, except that --listen adds another path and
// --broken adds more channels.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    SimOptions o;
    auto bad = [](const std::string& what) { return ParsedOptions{std::nullopt, what}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign, so "--state=a=b" names the file "a=b". Only names with
        // two dashes are split.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Parsing goes on after the help option, so a bad argument beside it is still reported.
        if (name == "-h" || name == "--help") {
            o.help = true;
            continue;
        }
        if (name == "-v" || name == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (name == "--no-pty") {
            o.pseudoTerminal = false;
            continue;
        }
        static const char* withValue[] = {
            "--station", "--rate",   "--parity",        "--stop",        "--com",  "--state",
            "--broken",  "--inputs", "--restart-guard", "--reset-guard", "--seed", "--listen"};
        // Tested before a value is fetched, so a misspelt option at the end is called unknown
        // rather than short of a value. A new option needs an entry in this list as well as a
        // branch below; without the branch its value would be dropped silently.
        if (std::find(std::begin(withValue), std::end(withValue), name) == std::end(withValue))
            return bad("unknown option " + name);
        std::string value;
        if (inlineValue)
            value = *inlineValue;
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return bad(name + " needs a value");
        // Tried for every option, though only the numeric ones look at it; for a value such as
        // "none" it is simply empty.
        const auto n = number(value);

        if (name == "--station") {
            if (!n || *n < 1 || *n > 247)
                return bad("--station takes 1 to 247");
            o.station = static_cast<std::uint16_t>(*n);
        } else if (name == "--rate") {
            // Stored as the module's code, not the rate: 19200 becomes 6. The sign is tested first
            // because a negative number would wrap in the cast.
            const auto code =
                n && *n > 0 ? baudCodeOfRate(static_cast<std::uint32_t>(*n)) : std::nullopt;
            if (!code)
                return bad("--rate takes 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, "
                           "57600 or 115200");
            o.baudCode = *code;
        } else if (name == "--parity") {
            if (value == "none")
                o.parityCode = 0;
            else if (value == "odd")
                o.parityCode = 1;
            else if (value == "even")
                o.parityCode = 2;
            else
                return bad("--parity takes none, odd or even");
        } else if (name == "--stop") {
            // Compared as text because 1.5 is not a whole number. The codes are not the counts:
            // one stop bit is code 0, two are code 2.
            if (value == "1")
                o.stopBitCode = 0;
            else if (value == "1.5")
                o.stopBitCode = 1;
            else if (value == "2")
                o.stopBitCode = 2;
            else
                return bad("--stop takes 1, 1.5 or 2");
        } else if (name == "--com") {
            // Zero is refused because main reads a number not above 0 as no COM number asked for.
            if (!n || *n < 1 || *n > 255)
                return bad("--com takes 1 to 255");
            o.comNumber = static_cast<int>(*n);
        } else if (name == "--state") {
            if (value.empty())
                return bad("--state needs a file name");
            o.stateFile = value;
        } else if (name == "--broken") {
            std::size_t start = 0;
            // The comparison includes the end, so the empty item after the comma in "1," is looked
            // at and refused, as is an empty list. "1,4" marks the entries 0 and 3.
            while (start <= value.size()) {
                const auto comma = value.find(',', start);
                const auto item = value.substr(start, comma == std::string::npos ? std::string::npos
                                                                                 : comma - start);
                const auto ch = number(item);
                if (!ch || *ch < 1 || *ch > 4)
                    return bad("--broken takes channel numbers 1 to 4, separated by commas");
                o.broken[static_cast<std::size_t>(*ch - 1)] = true;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (name == "--inputs") {
            // Four inputs, one bit each: 5 is binary 0101 and switches on inputs 1 and 3.
            if (!n || *n < 0 || *n > 15)
                return bad("--inputs takes a mask of 0 to 15");
            o.digitalInputs = static_cast<std::uint16_t>(*n);
        } else if (name == "--restart-guard" || name == "--reset-guard") {
            // Both guards share this branch and its limits, so the message and the target field
            // are chosen by name.
            if (!n || *n < 0 || *n > 0xFFFF)
                return bad(name + " takes 0 to 0xFFFF");
            (name == "--restart-guard" ? o.restartGuard : o.resetGuard) =
                static_cast<std::uint16_t>(*n);
        } else if (name == "--listen") {
            const auto address = parseListenAddress(value);
            if (!address)
                return bad("--listen takes rtu-tcp://ADDRESS:PORT or modbus-tcp://ADDRESS:PORT "
                           "with an IPv4 address, e.g. modbus-tcp://127.0.0.1:5020");
            o.listen.push_back(*address);
        } else if (name == "--seed") {
            if (!n || *n < 0 || *n > 0xFFFFFFFFL)
                return bad("--seed takes a whole number");
            o.seed = static_cast<std::uint32_t>(*n);
        }
    }
    // Checked only after the loop because --listen may come after --no-pty; a call for help is let
    // through without a path.
    if (!o.help && !o.pseudoTerminal && o.listen.empty())
        return bad("--no-pty needs at least one --listen");
    return ParsedOptions{o, {}};
}

} // namespace tq4802sim
