/*
 * Passes the port section's choices to and from the settings store as text, and checks a stored
 * position against the list's present length before it is used.
 */
#include "thermocfg/module/port_settings.h"

#include "platform/settings_store.h"

namespace thermocfg {

// With count 3, "2" gives 2, while "3", "-1" and "abc" give -1. An empty list gives -1 even for
// the default "0".
int StoredListPosition(const QString& key, int count) {
    bool ok = false;
    const int position =
        platform::loadSetting(kPortSettingsApp, kPortSettingsSection, key, QStringLiteral("0"))
            .toInt(&ok);
    return ok && position >= 0 && position < count ? position : -1;
}

bool HasStoredListPosition(const QString& key) {
    return !platform::loadSetting(kPortSettingsApp, kPortSettingsSection, key).isNull();
}

bool StoreListPosition(const QString& key, int position) {
    return platform::saveSetting(kPortSettingsApp, kPortSettingsSection, key,
                                 QString::number(position));
}

QString StoredPortName() {
    return platform::loadSetting(kPortSettingsApp, kPortSettingsSection, kComPortNameKey).trimmed();
}

bool StorePortName(const QString& name) {
    return platform::saveSetting(kPortSettingsApp, kPortSettingsSection, kComPortNameKey, name);
}

} // namespace thermocfg
