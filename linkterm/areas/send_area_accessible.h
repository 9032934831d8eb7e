#pragma once
// What assistive technologies see of a send area: an editable multi-line text whose value and
// text interface give the text as it is shown (marks as their control pictures), and whose
// editable-text interface inserts and removes text through the send-area codec. Offsets are
// those of that text (UTF-16 units); the area's byte positions map onto them.

class QAccessibleInterface;
class QObject;
class QString;

namespace linkterm {

// Registers the interface with Qt's accessibility (once; later calls do nothing).
void InstallSendAreaAccessibility();

} // namespace linkterm
