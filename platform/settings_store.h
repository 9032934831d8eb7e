#pragma once
// Per-user settings by application name, section and key, kept in an INI file in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), one file per application.

#include <QString>

#include <vector>

namespace platform {

// The stored text, or defaultValue when the key is absent. A settings file that is not a regular
// file, or is larger than a few megabytes, is not read (said once on the standard error): every
// key has its default.
QString loadSetting(const QString& app, const QString& section, const QString& key,
                    const QString& defaultValue = QString());

// False when the setting could not be kept (the file cannot be written, or is a file the store
// does not use: a FIFO, a device, a file of more than a few megabytes); the old file then stays
// as it was and the reason is on the standard error.
bool saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);

struct SettingValue {
    QString section;
    QString key;
    QString value;
};
// Saves many keys in one replacement of the file; false as for saveSetting.
bool saveSettings(const QString& app, const std::vector<SettingValue>& values);

enum class SettingsFileState {
    Missing,  // nothing kept yet
    Readable, // read without fault
    Damaged,  // unreadable, or not in the settings format: to be taken as holding nothing
};
SettingsFileState settingsFileState(const QString& app);

// The folder that holds the settings files (for tests and the README).
QString settingsFolder();

} // namespace platform
