#pragma once
// Measured values that look like a module on a desk: channel temperatures a little above a
// room temperature, drifting slowly, with some noise; the resistance a platinum sensor shows at
// that temperature (IEC 60751) or an NTC with the channel's B value; the module's own
// temperature. A broken sensor or a disabled channel reads as the error mark -2048.

#include "tools/tq4802-sim/module_config.h"

#include <cstdint>
#include <random>

namespace tq4802sim {

inline constexpr std::int16_t kErrorMark = -2048;

// Resistance of a platinum sensor of nominal r0 ohms at tempC, by the IEC 60751 curve
// (Callendar-Van Dusen with A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12 below 0 degC).
double platinumResistance(double tempC, double r0);
// Resistance of an NTC thermistor of 10 kOhm at 25 degC with the given B value.
double ntcResistance(double tempC, double bValue);

struct ChannelReading {
    std::int16_t liveValue;   // tenths: degC, or mV for +-100mV, or ohms for RES
    std::uint16_t resistance; // whole ohms, 0 where the sensor has none
};

class LiveValues {
public:
    explicit LiveValues(std::uint32_t seed) : rng_(seed) {}

    // The channel's reading at nowMs after start, through its gain (K value, 1000 = 1.000)
    // and zero offset.
    ChannelReading channel(int n, const ModuleConfig& config, bool broken, std::uint32_t nowMs);
    // Tenths of degC.
    std::int16_t moduleTemperature(std::uint32_t nowMs);
    // The true temperature of channel n at nowMs, without noise.
    static double roomTemperature(int n, std::uint32_t nowMs);

private:
    double noise(); // -1 .. 1
    std::mt19937 rng_;
};

} // namespace tq4802sim
