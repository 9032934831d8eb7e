#pragma once
// The command line of tq4802-sim.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq4802sim {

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

    SimOptions();
};

struct ParsedOptions {
    std::optional<SimOptions> options;
    std::string error; // when options is empty
};

ParsedOptions parseOptions(const std::vector<std::string>& args); // without the program name
std::string helpText();

} // namespace tq4802sim
