#pragma once
// "工具" > "常用命令": a dialog beside the main dialog (not modal) that lists the saved commands
// with their name, text, "16进制" and check. A cell is edited in place (F2, or a click on the
// selected cell); "添加", "删除", "上移" and "下移" change the list; a double click, Enter or
// "发送" sends the selected command on the channel chosen with "串口" / "网络", through that
// channel's sender, counter and messages; "导入" and "导出" read and write a plain file. Every
// change is kept in linkterm.ini at once. User-interface thread.

#include "linkterm/datapath/saved_commands.h"

#include <vector>

class QDialog;

namespace linkterm {

enum class CommandChannel { Serial, Network };

// The commands as the dialog holds them (loaded from the settings at start).
const std::vector<SavedCommand>& SavedCommands();
// Replaces them (and keeps them); the dialog, if open, shows them.
void SetSavedCommands(const std::vector<SavedCommand>& commands);

// Sends command row on channel: its bytes and check, or the refusal
// "16进制数据格式错误，无法发送数据" when its hexadecimal text does not parse. False when
// nothing was started.
bool SendSavedCommand(int row, CommandChannel channel);

// Shows the dialog (made on first use, owned by the main dialog), and returns it.
QDialog* ShowSavedCommandsDialog();

// Registers the menu item and the start step that loads the commands.
void RegisterSavedCommands();

} // namespace linkterm
