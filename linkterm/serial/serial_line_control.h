#pragma once
// "工具" > "串口线路": the output lines RTS and DTR (ticked items, both on at start, as a port
// raises them when it opens), "发送Break" (250 ms) and the input lines CTS, DSR, DCD and RI,
// read every 200 ms while the port is open. A device that cannot report its lines shows them as
// unknown ("未知"), without a message. User-interface thread, except the break itself, which
// runs on a thread of its own so that the window goes on meanwhile.

#include "platform/serial_port.h"

#include <QString>

#include <optional>

namespace linkterm {

class SerialLink;

inline constexpr int kBreakMs = 250;
inline constexpr int kModemLinePollMs = 200;

// Registers the items, a start step (RTS and DTR ticked, the lines unknown, the break item
// disabled until the port opens) and the close step that waits for a break under way.
void RegisterSerialLineCommands();

// The port has just opened on link: a line the user has unticked is dropped at once, and the
// input lines are read from now on.
void SerialLineOpened(SerialLink& link);

// Shows the input lines in the four items: "CTS：1" / "CTS：0", or "CTS：未知" for nullopt.
void ShowModemLines(const std::optional<platform::SerialModemLines>& lines);
// The text of one item: name, then "1", "0" or "未知".
QString ModemLineText(const QString& name, std::optional<bool> on);

// RTS and DTR as the items are ticked now.
bool RtsWanted();
bool DtrWanted();
// Sets the two items (the restore of remembered settings); an open port follows them.
void ApplyOutputLines(bool rts, bool dtr);

// Waits for a break under way (close, tests).
void WaitForSerialBreak();

} // namespace linkterm
