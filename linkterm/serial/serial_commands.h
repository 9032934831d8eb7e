#pragma once
// Connects the serial side to the main dialog: its commands, the receive areas' commands of
// both channels, and its part of the exit.

namespace linkterm {

// Registers the start step (InitSerialSettings), 1008 "扫描", 1009 "打开"/"关闭", 1023 "发送",
// the receive areas' commands, and the exit step that stops the sender and closes the port.
void RegisterSerialChannel();

} // namespace linkterm
