#pragma once
// The saved commands of "工具" > "常用命令": named texts, each sent as text or as hexadecimal
// text, with a check of its own (or none), kept in linkterm.ini and carried in a plain file.
// Pure functions; the dialog and the send live elsewhere.

#include "linkterm/datapath/send_framing.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace linkterm {

struct SavedCommand {
    QString name;
    QString text; // as typed: hexadecimal pairs when hex, else the text itself (line breaks LF)
    bool hex = false;
    SendChecksum checksum = SendChecksum::None;
    bool operator==(const SavedCommand&) const = default;
};

// The bytes the command sends, its check included; nullopt when its hexadecimal text does not
// parse (a character that is neither a digit nor a separator) or when it is empty.
std::optional<QByteArray> CommandBytes(const SavedCommand& command);

// The plain file: one command a line, "name<TAB>HEX or TEXT<TAB>check<TAB>text", with a
// backslash, a tab and line breaks in the name and text written as \\, \t, \n and \r. UTF-8.
QByteArray ExportCommands(const std::vector<SavedCommand>& commands);
// The commands of a file; lines that are not in that form are skipped and counted in skipped.
std::vector<SavedCommand> ImportCommands(const QByteArray& file, int* skipped = nullptr);

// The [Commands] section of the settings: Count, then Name1, Text1, Hex1, Checksum1, ...
using SettingLoader = std::function<QString(const QString& key)>;
std::vector<SavedCommand> LoadCommands(const SettingLoader& load);
std::vector<std::pair<QString, QString>> CommandSettings(const std::vector<SavedCommand>& commands);

} // namespace linkterm
