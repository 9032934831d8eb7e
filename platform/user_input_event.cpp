/*
 * Judges an event by its type alone: presses, releases and the shortcut events that keys cause
 * count as input, mouse moves do not.
 */
#include "platform/user_input_event.h"

namespace platform {

bool isUserInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace platform
