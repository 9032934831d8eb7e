#pragma once
// The receive areas' conversion ("16进制") and the counters' "清除", for both channels.

namespace linkterm {

// Turns the receive area 1011 or 1018 to hexadecimal text (on) or back to text.
void SetAreaHex(int areaId, bool on);

// Registers 1056, 1060 (conversion) and 1071, 1070 (reset the counters) with the dispatch.
void RegisterReceiveAreaCommands();

} // namespace linkterm
