/*
 * Sits on the whole application for as long as it lives and decides per event whether to swallow
 * it (true) or let it pass (false). Events outside the main dialog's window pass at once; a close
 * of the dialog becomes a cancel plus a remembered flag; user input in the dialog passes only for
 * the cancel button. The destructor then acts on the flag.
 */
#include "linkterm/shell/wait_input_filter.h"

#include "linkterm/shell/controls.h"
#include "platform/user_input_event.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace linkterm {

WaitInputFilter::WaitInputFilter(int cancelButtonId, std::function<void()> cancel)
    : cancelButtonId_(cancelButtonId), cancel_(std::move(cancel)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WaitInputFilter::~WaitInputFilter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (closeRequested_)
        if (QWidget* dialog = MainDialog())
            QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
}

bool WaitInputFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* dialog = MainDialog();
    if (!widget || !dialog || widget->window() != dialog)
        return false;
    if (event->type() == QEvent::Close && widget == dialog) {
        closeRequested_ = true;
        if (cancel_)
            cancel_();
        // Qt takes an ignored close event as a refusal and keeps the dialog open.
        event->ignore();
        return true;
    }
    if (!platform::isUserInputEvent(event->type()))
        return false;
    return widget != Control(cancelButtonId_);
}

} // namespace linkterm
