#pragma once
// The main dialog's way into the ping tool: the radio button "Ping设备" (1180) and the menu item
// "Ping设备" (40008) open the Ping dialog with the target IP 1013 preset; the radio button shows
// ticked while it is open. At exit every ping thread is stopped and waited for.

namespace linkterm {

inline constexpr int kPingRadioButton = 1180;

void RegisterPingTool();

} // namespace linkterm
