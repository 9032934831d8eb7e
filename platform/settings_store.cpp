#include "platform/settings_store.h"

#include "platform/config_folder.h"

#include <QDir>
#include <QSettings>

namespace platform {

namespace {
QString fileOf(const QString& app) {
    return QDir(settingsFolder()).filePath(app + QStringLiteral(".ini"));
}
} // namespace

QString settingsFolder() {
    return configFolder();
}

QString loadSetting(const QString& app, const QString& section, const QString& key,
                    const QString& defaultValue) {
    QSettings s(fileOf(app), QSettings::IniFormat);
    return s.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
    QDir().mkpath(settingsFolder());
    QSettings s(fileOf(app), QSettings::IniFormat);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
}

} // namespace platform
