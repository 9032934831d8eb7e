#pragma once
// The terminal's remembered settings: the serial port by its COM name, its line settings, the
// network role, adapter, ports and target, the random-port box, both intervals, the
// hexadecimal and new-line boxes, both send areas' contents, each channel's "附加校验" and
// "新行" and the serial RTS and DTR items. They are kept in linkterm.ini when the program ends
// and put back at start; the counters are never kept. "工具" > "恢复默认设置" returns the window
// to the starting choices (the send areas keep what they hold).
//
// A damaged or unreadable linkterm.ini is taken as empty: the window starts from the defaults,
// the serial status says so once, and the file is not written until the user changes a setting.

#include <QString>

#include <map>
#include <utility>

namespace linkterm {

// Settings by (section, key), as the file holds them.
using SettingsMap = std::map<std::pair<QString, QString>, QString>;

// What the window holds now, and the window made to hold it (a value the window cannot take,
// such as a COM name that is gone or a rate that is not in the list, leaves that control as it
// is). User-interface thread.
SettingsMap ReadWindowSettings();
void ApplyWindowSettings(const SettingsMap& settings);
// The starting choices (the described window); the send areas are not part of them.
void RestoreDefaultSettings();

// The serial status when linkterm.ini could not be used.
QString DamagedSettingsStatus();

// Registers "恢复默认设置", the start step that restores the remembered settings and the close
// step that keeps them. Registered after every other part, so that the window is complete.
void RegisterRememberedSettings();

} // namespace linkterm
