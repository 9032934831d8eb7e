#pragma once
// The port section's remembered choices: the positions of the chosen port (in the list of ports
// found at load) and of the chosen PC baud rate (in CombtItems), kept as decimal text in the
// settings of the application "thermocfg", section "Config". The window writes them at every
// press of Open; the command-line tool starts from them.

#include <QString>

namespace thermocfg {

inline const QString kPortSettingsApp = QStringLiteral("thermocfg");
inline const QString kPortSettingsSection = QStringLiteral("Config");
inline const QString kComPortKey = QStringLiteral("ComPort");
inline const QString kBaudrateKey = QStringLiteral("Baudrate");
// Beside the position, the chosen port's COM name ("COM7"): a position names another port as
// soon as the list of ports that open changes (the port is held by the window, an adapter came).
inline const QString kComPortNameKey = QStringLiteral("ComPortName");

// The stored position of a list of count entries (0 when nothing is stored); -1 when the stored
// text is not a position of that list.
int StoredListPosition(const QString& key, int count);
// True when the key holds a value at all (a first run stores nothing).
bool HasStoredListPosition(const QString& key);
// False when the setting could not be kept (the settings file cannot be written).
bool StoreListPosition(const QString& key, int position);

// The remembered COM name of the port; empty when none is stored.
QString StoredPortName();
bool StorePortName(const QString& name); // false: not kept, as above

} // namespace thermocfg
