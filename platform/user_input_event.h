#pragma once
// Which events are the user's own input to a window (mouse buttons, keys, shortcuts, the wheel,
// a context menu request), as a wait that holds the window's input off tells them apart from
// painting, timers and posted calls.

#include <QEvent>

namespace platform {

bool isUserInputEvent(QEvent::Type type);

} // namespace platform
