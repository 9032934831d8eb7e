#pragma once
// The commands the shell itself handles: the exit confirmation (2, 8), About (40006), the
// "停止显示" boxes (1057, 1061), the four "清空显示" buttons (1039, 1043, 1036, 1068), the
// "循环发送" boxes (1067, 1053), the send areas' "16进制" boxes (1065, 1052) and the random
// local port box (1193).

namespace linkterm {

void RegisterShellCommands();

} // namespace linkterm
