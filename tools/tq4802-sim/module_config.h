#pragma once
// The settings a TQ4802 keeps: line settings and station, and per channel sensor type, zero
// offset, enable, B value and K value. The registers that hold them, the values each takes,
// and the text form of the simulator's state file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tq4802sim {

inline constexpr int kChannels = 4;

// Register addresses.
namespace reg {
inline constexpr std::uint16_t kDigitalInputs = 0x0004;
inline constexpr std::uint16_t kStation = 0x001E;
inline constexpr std::uint16_t kBaudCode = 0x001F;
inline constexpr std::uint16_t kModuleTemperature = 0x0020;
inline constexpr std::uint16_t kRandomId = 0x0021;
inline constexpr std::uint16_t kStopBitCode = 0x0022;
inline constexpr std::uint16_t kParityCode = 0x0023;
inline constexpr std::uint16_t kRestart = 0x0025;
inline constexpr std::uint16_t kLiveTemperature = 0x0028; // + channel
inline constexpr std::uint16_t kSensorType = 0x00DC;      // + channel
inline constexpr std::uint16_t kResetComm = 0x0109;
inline constexpr std::uint16_t kZeroOffset = 0x01F4;    // + channel
inline constexpr std::uint16_t kChannelEnable = 0x0258; // + channel
inline constexpr std::uint16_t kBValue = 0x05F0;        // + channel
inline constexpr std::uint16_t kKValue = 0x0604;        // + channel
inline constexpr std::uint16_t kResistance = 0x0668;    // + channel
} // namespace reg

// Sensor type codes.
namespace sensor {
inline constexpr std::uint16_t kPt100 = 0x00;
inline constexpr std::uint16_t kPt1000 = 0x01;
inline constexpr std::uint16_t kThermocoupleK = 0x10; // K J R S T E B N: 0x10 .. 0x17
inline constexpr std::uint16_t kThermocoupleN = 0x17;
inline constexpr std::uint16_t kResistance = 0x1E;
inline constexpr std::uint16_t kNtc = 0x1F;
inline constexpr std::uint16_t kMillivolt = 0x23; // +-100 mV
bool isKnown(std::uint16_t code);
} // namespace sensor

// The module's baud-rate codes: 2..11 are 1200 ... 115200; 0 and 1 are not supported.
std::optional<std::uint32_t> rateOfBaudCode(std::uint16_t code);
std::optional<std::uint16_t> baudCodeOfRate(std::uint32_t rate);

struct ModuleConfig {
    std::uint16_t station = 1;
    std::uint16_t baudCode = 5;                        // 9600
    std::uint16_t stopBitCode = 0;                     // 0 one, 1 one and a half, 2 two
    std::uint16_t parityCode = 0;                      // 0 none, 1 odd, 2 even
    std::array<std::uint16_t, kChannels> sensorType{}; // PT100
    std::array<std::int16_t, kChannels> zeroOffset{};  // tenths, -128..127
    std::array<std::uint16_t, kChannels> enabled{1, 1, 1, 1};
    std::array<std::uint16_t, kChannels> bValue{3950, 3950, 3950, 3950};
    std::array<std::uint16_t, kChannels> kValue{1000, 1000, 1000, 1000}; // gain in 1/1000
    bool operator==(const ModuleConfig&) const = default;
};

// The line settings and station of the reset: 9600, 8 N 1, station 1.
void resetCommunication(ModuleConfig& c);

// "key=value" lines; unknown keys and bad values are skipped, so a state file from another
// version still loads what it can.
std::string toText(const ModuleConfig& c);
ModuleConfig fromText(const std::string& text, ModuleConfig base = {});

} // namespace tq4802sim
