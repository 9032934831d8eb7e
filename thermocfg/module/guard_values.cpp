/*
 * Reads the restart and reset guard values from the settings store as 16-bit numbers.
 */
#include "thermocfg/module/guard_values.h"

#include "platform/settings_store.h"

namespace thermocfg {

std::optional<std::uint16_t> ParseGuardValue(const QString& text) {
    const QString value = text.trimmed();
    bool ok = false;
    uint parsed = 0;
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        parsed = value.mid(2).toUInt(&ok, 16);
    else
        parsed = value.toUInt(&ok, 10);
    // toUInt accepts 32-bit values, so "65536" parses but is refused here.
    if (!ok || parsed > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(parsed);
}

GuardValues LoadGuardValues() {
    const auto load = [](const QString& key, std::uint16_t fallback) {
        const QString stored = platform::loadSetting(kGuardSettingsApp, kGuardSettingsSection, key);
        // Each key falls back on its own, so one unreadable setting leaves the other in force.
        return ParseGuardValue(stored).value_or(fallback);
    };
    return {load(kRestartGuardKey, kDefaultRestartGuard), load(kResetGuardKey, kDefaultResetGuard)};
}

} // namespace thermocfg
