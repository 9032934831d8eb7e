#pragma once
// Per-user settings by application name, section and key, kept in an INI file in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), one file per application.

#include <QString>

namespace platform {

// The stored text, or defaultValue when the key is absent.
QString loadSetting(const QString& app, const QString& section, const QString& key,
                    const QString& defaultValue = QString());

void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);

// The folder that holds the settings files (for tests and the README).
QString settingsFolder();

} // namespace platform
