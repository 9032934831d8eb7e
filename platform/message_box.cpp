/*
 * Shows a modal message box or, while a recorder is installed, notes the request and answers from
 * its script. showMessageBox looks for a recorder first, then for an application object, then at
 * the calling thread: on the user-interface thread the box is built directly, from elsewhere it
 * goes through runOnUiThread and the answer comes back by reference. Small helpers translate
 * between Qt's button codes and the module's own enums.
 */
#include "platform/message_box.h"

#include "platform/ui_bridge.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <atomic>

namespace platform {

namespace {

// Points at a recorder it does not own; atomic because showMessageBox may read it from any thread.
std::atomic<MessageBoxRecorder*> activeRecorder{nullptr};

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The Cancel button has no case of its own and takes the default, as does the -1 passed when no
// box was shown: YesNo then gives No, OkCancel gives Cancel.
MsgAnswer answerOf(int button, MsgButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        // Esc or the close box: the answer that changes nothing.
        return buttons == MsgButtons::Ok      ? MsgAnswer::Ok
               : buttons == MsgButtons::YesNo ? MsgAnswer::No
                                              : MsgAnswer::Cancel;
    }
}

MsgAnswer showOnUiThread(const MessageBoxRequest& r) {
    QMessageBox box(qtIcon(r.icon), r.title, r.text, qtButtons(r.buttons), r.owner);
    return answerOf(box.exec(), r.buttons);
}

} // namespace

MsgAnswer showMessageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon,
                         MsgButtons buttons) {
    const MessageBoxRequest request{owner, text, title, icon, buttons};
    // Comes before the application check, so boxes can be recorded without one; record() runs on
    // the calling thread.
    if (MessageBoxRecorder* recorder = activeRecorder.load())
        return recorder->record(request);
    QCoreApplication* app = QCoreApplication::instance();
    // QMessageBox needs an application object; without one the box counts as closed unanswered.
    if (!app)
        return answerOf(-1, buttons);
    if (QThread::currentThread() == app->thread())
        return showOnUiThread(request);
    // Through the bridge, so that a worker waiting for a box is released when the window ends
    // (the box then counts as closed with the answer that changes nothing).
    MsgAnswer answer = answerOf(-1, buttons);
    runOnUiThread([&] { answer = showOnUiThread(request); });
    return answer;
}

MessageBoxRecorder::MessageBoxRecorder() {
    activeRecorder.store(this);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // A mismatch overwrites the first argument, hence the copy. A recorder installed later stays
    // active when an earlier one is destroyed.
    MessageBoxRecorder* self = this;
    activeRecorder.compare_exchange_strong(self, nullptr);
}

void MessageBoxRecorder::script(std::deque<MsgAnswer> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
}

std::vector<MessageBoxRequest> MessageBoxRecorder::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<QString> MessageBoxRecorder::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<QString> out;
    for (const auto& r : shown_)
        out.push_back(r.text);
    return out;
}

void MessageBoxRecorder::clear() {
    // Forgets the noted boxes but keeps the answers still waiting in the script.
    std::lock_guard lock(mutex_);
    shown_.clear();
}

MsgAnswer MessageBoxRecorder::record(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
    if (answers_.empty())
        return request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel
                   ? MsgAnswer::Yes
                   : MsgAnswer::Ok;
    // Not matched against the buttons: a scripted No is returned even for an Ok box.
    const MsgAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

} // namespace platform
