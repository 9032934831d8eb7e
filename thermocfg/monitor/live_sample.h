#pragma once
// One round of the live monitor: the four channel temperatures, the module temperature and the
// digital inputs, each as the module answered (or did not).

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace thermocfg {

struct LiveReading {
    enum class State {
        Value,    // the register word the module answered
        NoAnswer, // nothing (or nothing that fits) came in time
        Refused,  // the module answered with an exception
    };
    State state = State::NoAnswer;
    std::uint16_t word = 0;

    bool HasWord() const { return state == State::Value; }
    // A temperature word that carries the sensor's error mark (-2048).
    bool SensorError() const { return HasWord() && word == 0xF800; }
    // The word as signed tenths.
    std::int32_t Tenths() const { return static_cast<std::int16_t>(word); }
};

// Positions of the values in a sample.
inline constexpr int kLiveChannels = 4;
inline constexpr int kLiveModuleTemperature = 4;
inline constexpr int kLiveInputs = 5;
inline constexpr int kLiveValueCount = 6;

struct LiveSample {
    qint64 wallMs = 0;    // when the round began, milliseconds since the epoch
    qint64 elapsedMs = 0; // when the round began, since the monitor started
    std::array<LiveReading, kLiveValueCount> values{};
};

} // namespace thermocfg
