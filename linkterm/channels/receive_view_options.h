#pragma once
// The receive view's options of the "工具" menu (linkterm/shell/receive_view_menu.h): what each
// tick does to both channels, and its memory in linkterm.ini.

#include "linkterm/shell/receive_view_menu.h"

namespace linkterm {

// Whether the item is ticked (user-interface thread).
bool ReceiveViewOption(int item);

// The items' commands, and a start step that ticks what was remembered.
void RegisterReceiveViewOptions();

// Every item back to its default (off, the frame gap automatic), in the window and in
// linkterm.ini (工具 → 恢复默认设置).
void RestoreReceiveViewDefaults();

// The frame gap of 分帧 in milliseconds, 0 for automatic; kept in linkterm.ini.
void SetFrameGap(int ms);

} // namespace linkterm
