#pragma once
// The restart guard value (register 0x0025) and the reset guard value (register 0x0109): one
// setting each in the settings store, read by the requests and by the reset answer check.

#include <QString>

#include <cstdint>
#include <optional>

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

// Where the values are kept: settings of the application "thermocfg", section "Module".
inline const QString kGuardSettingsApp = QStringLiteral("thermocfg");
inline const QString kGuardSettingsSection = QStringLiteral("Module");
inline const QString kRestartGuardKey = QStringLiteral("RestartGuard");
inline const QString kResetGuardKey = QStringLiteral("ResetGuard");

// A stored value: "0x" and hexadecimal digits, or decimal digits, 0..65535; else nullopt.
std::optional<std::uint16_t> ParseGuardValue(const QString& text);

// The values in force: each key of the settings store when it holds a readable value, else
// its default.
GuardValues LoadGuardValues();

} // namespace thermocfg
