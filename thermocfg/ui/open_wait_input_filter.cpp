/*
 * An application-wide event filter that works for the object's lifetime. The constructor notes the
 * windows to hold, eventFilter swallows their input and records the closes it refuses, and the
 * destructor posts those closes.
 */
#include "thermocfg/ui/open_wait_input_filter.h"

#include "platform/user_input_event.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace thermocfg {

OpenWaitInputFilter::OpenWaitInputFilter(QWidget& mainWindow, std::function<void()> giveUp)
    : mainWindow_(&mainWindow), giveUp_(std::move(giveUp)) {
    // The main window is held even while it is hidden.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() || window == &mainWindow)
            held_.append(window);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

OpenWaitInputFilter::~OpenWaitInputFilter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The filter is already removed, so these closes are not refused again. The window is the
    // timer's context, so its destruction cancels the call.
    for (const QPointer<QWidget>& window : std::as_const(closeRequested_))
        if (window)
            QTimer::singleShot(0, window, [window] {
                if (window)
                    window->close();
            });
}

bool OpenWaitInputFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* window = widget->window();
    if (!held_.contains(window))
        return false;
    // The main window's close, however asked, and a close the user asks of another window
    // (a window closing itself, as the splash does, goes on).
    if (event->type() == QEvent::Close && widget == window &&
        (window == mainWindow_ || event->spontaneous())) {
        // Repeated requests lead to one close later, though giveUp_ runs each time.
        if (!closeRequested_.contains(window))
            closeRequested_.append(window);
        if (giveUp_)
            giveUp_();
        event->ignore();
        return true;
    }
    return platform::isUserInputEvent(event->type());
}

} // namespace thermocfg
