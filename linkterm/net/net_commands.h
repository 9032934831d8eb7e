#pragma once
// Connects the network side to the main dialog: its start step, its commands, its socket
// events and its part of the exit.

namespace linkterm {

// Registers InitNetworkSettings, 1010 "创建"/"监听"/"连接"/"断开", 1017 and 1121 (on a changed
// selection), 1127 "刷新", 1024 "发送", the socket event handlers, and the exit step that stops
// the sender and closes the role.
void RegisterNetworkChannel();

} // namespace linkterm
