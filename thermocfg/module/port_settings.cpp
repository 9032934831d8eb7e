#include "thermocfg/module/port_settings.h"

#include "platform/settings_store.h"

namespace thermocfg {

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

void StoreListPosition(const QString& key, int position) {
    platform::saveSetting(kPortSettingsApp, kPortSettingsSection, key, QString::number(position));
}

QString StoredPortName() {
    return platform::loadSetting(kPortSettingsApp, kPortSettingsSection, kComPortNameKey).trimmed();
}

void StorePortName(const QString& name) {
    platform::saveSetting(kPortSettingsApp, kPortSettingsSection, kComPortNameKey, name);
}

} // namespace thermocfg
