#include "platform/settings_store.h"

#include "platform/config_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void saveSettings(const QString& app, const std::vector<SettingValue>& values) {
    QDir().mkpath(settingsFolder());
    QSettings s(fileOf(app), QSettings::IniFormat);
    for (const SettingValue& v : values)
        s.setValue(v.section + QLatin1Char('/') + v.key, v.value);
    s.sync();
}

SettingsFileState settingsFileState(const QString& app) {
    const QFileInfo info(fileOf(app));
    if (!info.exists())
        return SettingsFileState::Missing;
    QFile file(info.filePath());
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return SettingsFileState::Damaged;
    // A settings file is text: a zero byte or bytes that are not UTF-8 mean it was damaged
    // (cut off by a full disk, overwritten), even where the reader would skip over them.
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0') || !QByteArrayView(bytes).isValidUtf8())
        return SettingsFileState::Damaged;
    QSettings s(info.filePath(), QSettings::IniFormat);
    return s.status() == QSettings::NoError ? SettingsFileState::Readable
                                            : SettingsFileState::Damaged;
}

} // namespace platform
