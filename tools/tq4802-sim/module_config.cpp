/*
 * Maps baud-rate codes to rates and turns the module's settings into text and back. toText and
 * fromText share their key names only by spelling, so a key renamed in one and not the other is
 * silently skipped at loading. fromText starts from a base config and replaces just the fields
 * whose value passes its check.
 */
#include "tools/tq4802-sim/module_config.h"

#include <sstream>

namespace tq4802sim {

namespace {
// The index is the module's code, so the order must stay: code 5 is 9600. Zero marks a code
// without a rate.
constexpr std::uint32_t kRates[] = {0,     0,     1200,  2400,  4800,  9600,
                                    19200, 38400, 43000, 56000, 57600, 115200};
}

bool sensor::isKnown(std::uint16_t code) {
    return code == kPt100 || code == kPt1000 ||
           (code >= kThermocoupleK && code <= kThermocoupleN) || code == kResistance ||
           code == kNtc || code == kMillivolt;
}

std::optional<std::uint32_t> rateOfBaudCode(std::uint16_t code) {
    if (code >= std::size(kRates) || kRates[code] == 0)
        return std::nullopt;
    return kRates[code];
}

std::optional<std::uint16_t> baudCodeOfRate(std::uint32_t rate) {
    // Entries of zero are passed over, so rate 0 finds no code instead of code 0.
    for (std::uint16_t c = 0; c < std::size(kRates); ++c)
        if (kRates[c] != 0 && kRates[c] == rate)
            return c;
    return std::nullopt;
}

// The per-channel settings stay as they are.
void resetCommunication(ModuleConfig& c) {
    c.station = 1;
    c.baudCode = 5;
    c.parityCode = 0;
    c.stopBitCode = 0;
}

std::string toText(const ModuleConfig& c) {
    std::ostringstream out;
    out << "station=" << c.station << "\n"
        << "baud_code=" << c.baudCode << "\n"
        << "stop_bit_code=" << c.stopBitCode << "\n"
        << "parity_code=" << c.parityCode << "\n";
    for (int n = 0; n < kChannels; ++n) {
        // Channels count from 1 in the text and from 0 in the arrays.
        const std::string ch = "ch" + std::to_string(n + 1) + ".";
        out << ch << "sensor_type=" << c.sensorType[n] << "\n"
            << ch << "zero_offset=" << c.zeroOffset[n] << "\n"
            << ch << "enabled=" << c.enabled[n] << "\n"
            << ch << "b_value=" << c.bValue[n] << "\n"
            << ch << "k_value=" << c.kValue[n] << "\n";
    }
    return out.str();
}

ModuleConfig fromText(const std::string& text, ModuleConfig c) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        long v = 0;
        try {
            std::size_t used = 0;
            v = std::stol(line.substr(eq + 1), &used);
            // The number must reach the end of the line: for "station=5x" it stops at 9 of 10
            // characters, and the line is skipped. What stol cannot read or hold throws and is
            // skipped too.
            if (eq + 1 + used != line.size())
                continue;
        } catch (...) {
            continue;
        }
        auto u16 = [&](std::uint16_t& field, long lo, long hi) {
            if (v >= lo && v <= hi)
                field = static_cast<std::uint16_t>(v);
        };
        if (key == "station")
            u16(c.station, 1, 247);
        else if (key == "baud_code") {
            // The range is tested before the cast, or 65541 would wrap to 5 and pass as a valid
            // code.
            if (v >= 0 && v <= 0xFFFF && rateOfBaudCode(static_cast<std::uint16_t>(v)))
                c.baudCode = static_cast<std::uint16_t>(v);
        } else if (key == "stop_bit_code")
            u16(c.stopBitCode, 0, 2);
        else if (key == "parity_code")
            u16(c.parityCode, 0, 2);
        else if (key.size() > 4 && key.compare(0, 2, "ch") == 0 && key[3] == '.' && key[2] >= '1' &&
                 key[2] <= '4') {
            // The size test above guarantees that key[2] and key[3] exist; "ch3.enabled" gives
            // index 2.
            const int n = key[2] - '1';
            const std::string field = key.substr(4);
            if (field == "sensor_type") {
                if (v >= 0 && v <= 0xFFFF && sensor::isKnown(static_cast<std::uint16_t>(v)))
                    c.sensorType[n] = static_cast<std::uint16_t>(v);
            } else if (field == "zero_offset") {
                if (v >= -128 && v <= 127)
                    c.zeroOffset[n] = static_cast<std::int16_t>(v);
            } else if (field == "enabled")
                u16(c.enabled[n], 0, 1);
            else if (field == "b_value")
                u16(c.bValue[n], 1, 65535);
            else if (field == "k_value")
                u16(c.kValue[n], 1, 65535);
        }
    }
    return c;
}

} // namespace tq4802sim
