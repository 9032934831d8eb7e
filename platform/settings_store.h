#pragma once
// Per-user settings by application name, section and key, kept in an INI file in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), one file per application.

#include <QString>

#include <vector>

namespace platform {

// The stored text, or defaultValue when the key is absent.
QString loadSetting(const QString& app, const QString& section, const QString& key,
                    const QString& defaultValue = QString());

void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);

struct SettingValue {
    QString section;
    QString key;
    QString value;
};
// Saves many keys in one write of the file.
void saveSettings(const QString& app, const std::vector<SettingValue>& values);

enum class SettingsFileState {
    Missing,  // nothing kept yet
    Readable, // read without fault
    Damaged,  // unreadable, or not in the settings format: to be taken as holding nothing
};
SettingsFileState settingsFileState(const QString& app);

// The folder that holds the settings files (for tests and the README).
QString settingsFolder();

} // namespace platform
