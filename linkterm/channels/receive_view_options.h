#pragma once
// The receive view's options of the "工具" menu (linkterm/shell/receive_view_menu.h): what each
// tick does to both channels, and its memory in linkterm.ini.

#include "linkterm/shell/receive_view_menu.h"

namespace linkterm {

// Whether the item is ticked (user-interface thread).
bool ReceiveViewOption(int item);

// The items' commands, and a start step that ticks what was remembered.
void RegisterReceiveViewOptions();

} // namespace linkterm
