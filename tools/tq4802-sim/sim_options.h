#pragma once
// The command line of tq4802-sim.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq4802sim {

// A network path to the module: --listen rtu-tcp://ADDRESS:PORT (the serial frames over a TCP
// stream, as a serial device server carries them) or modbus-tcp://ADDRESS:PORT (Modbus TCP, as
// a gateway speaks it). Port 0 lets the system choose; the simulator prints the one it got.
struct ListenAddress {
    enum class Kind { RtuOverTcp, ModbusTcp };
    Kind kind = Kind::RtuOverTcp;
    std::string address; // IPv4, dotted
    std::uint16_t port = 0;
    std::string url(std::uint16_t actualPort) const;
};
std::optional<ListenAddress> parseListenAddress(const std::string& text);

struct SimOptions {
    // Module settings; given ones override the state file.
    std::optional<std::uint16_t> station;
    std::optional<std::uint16_t> baudCode;
    std::optional<std::uint16_t> parityCode;
    std::optional<std::uint16_t> stopBitCode;

    int comNumber = 0; // 0: the lowest free number
    std::string stateFile;
    std::array<bool, 4> broken{};
    std::uint16_t digitalInputs = 0;
    std::uint16_t restartGuard;
    std::uint16_t resetGuard;
    std::optional<std::uint32_t> seed;
    bool verbose = false;
    bool help = false;
    std::vector<ListenAddress> listen; // --listen, in the order given
    bool pseudoTerminal = true;        // --no-pty: only the network paths

    SimOptions();
};

struct ParsedOptions {
    std::optional<SimOptions> options;
    std::string error; // when options is empty
};

ParsedOptions parseOptions(const std::vector<std::string>& args); // without the program name
std::string helpText();

} // namespace tq4802sim
