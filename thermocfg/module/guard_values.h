#pragma once
// The restart guard value (register 0x0025) and the reset guard value (register 0x0109): one
// setting each in the settings store, read by the requests and by the reset answer check.

#include <cstdint>

namespace thermocfg {

struct GuardValues {
    std::uint16_t restart;
    std::uint16_t reset;
};

// Defaults, also used by the simulated module (which includes only this header).
inline constexpr std::uint16_t kDefaultRestartGuard = 0x55AA;
inline constexpr std::uint16_t kDefaultResetGuard = 0xA55A;
inline constexpr GuardValues DefaultGuardValues() {
    return {kDefaultRestartGuard, kDefaultResetGuard};
}

// The values in force: the settings store, else the defaults.
GuardValues LoadGuardValues();

} // namespace thermocfg
