/*
 * Makes up plausible readings from the time, a channel's configuration and random noise. A
 * drifting room temperature is turned into the resistance and value of the chosen sensor type,
 * then scaled and clamped to the 16-bit results. The readings share one random generator, so the
 * order of calls affects their noise.
 */
#include "tools/tq4802-sim/live_values.h"

#include <algorithm>
#include <cmath>

namespace tq4802sim {

namespace {
constexpr double kA = 3.9083e-3;
constexpr double kB = -5.775e-7;
constexpr double kC = -4.183e-12;
constexpr double kPi = 3.14159265358979323846;

// Out-of-range values stick at the limit instead of wrapping.
std::int16_t clampTenths(double v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}
std::uint16_t clampOhms(double v) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}
} // namespace

// The Callendar-Van Dusen equation, whose cubic factor counts only below 0 degC. With r0 = 100,
// 100 degC gives about 138.5 ohms.
double platinumResistance(double t, double r0) {
    double r = 1 + kA * t + kB * t * t;
    if (t < 0)
        r += kC * (t - 100) * t * t * t;
    return r0 * r;
}

// The exponent is zero at 25 degC, so the result there is 10000 ohms for any bValue.
double ntcResistance(double tempC, double bValue) {
    const double t = tempC + 273.15;
    return 10000.0 * std::exp(bValue * (1.0 / t - 1.0 / 298.15));
}

double LiveValues::noise() {
    return std::uniform_real_distribution<double>(-1.0, 1.0)(rng_);
}

double LiveValues::roomTemperature(int n, std::uint32_t nowMs) {
    // 23 degC, each channel a little warmer, a slow drift with a ten-minute period.
    return 23.0 + 0.4 * n + 0.3 * std::sin(2 * kPi * nowMs / 600000.0 + n);
}

ChannelReading LiveValues::channel(int n, const ModuleConfig& c, bool broken, std::uint32_t nowMs) {
    // Tested first, so a broken channel reads as open even when disabled.
    if (broken)
        return {kErrorMark, 0xFFFF}; // open circuit
    if (!c.enabled[n])
        return {kErrorMark, 0};
    const double t = roomTemperature(n, nowMs) + 0.1 * noise();
    double value = t; // in units, before gain and offset
    double ohms = 0;
    switch (c.sensorType[n]) {
    case sensor::kPt100:
        ohms = platinumResistance(t, 100);
        break;
    case sensor::kPt1000:
        ohms = platinumResistance(t, 1000);
        break;
    case sensor::kNtc:
        ohms = ntcResistance(t, c.bValue[n]);
        break;
    case sensor::kResistance:
        ohms = 100.0 + 0.05 * noise();
        value = ohms;
        break;
    case sensor::kMillivolt:
        value = 12.5 + 0.02 * noise();
        break;
    default: // thermocouples: cold-junction compensated temperature, no resistance
        break;
    }
    // A kValue of 1000 is a gain of one, and the offset is in tenths: 23.4 with offset 5 gives
    // 239.
    const double tenths = value * 10.0 * c.kValue[n] / 1000.0 + c.zeroOffset[n];
    return {clampTenths(tenths), clampOhms(ohms)};
}

// Stays between 302 and 308 tenths, drifting with a fifteen-minute period.
std::int16_t LiveValues::moduleTemperature(std::uint32_t nowMs) {
    const double t = 30.5 + 0.2 * std::sin(2 * kPi * nowMs / 900000.0) + 0.1 * noise();
    return clampTenths(t * 10.0);
}

} // namespace tq4802sim
