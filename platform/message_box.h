#pragma once
// One call for every message box of both tools. Callable from any thread: from a worker the box
// is shown on the user-interface thread and the worker waits until the user closes it.
// Tests install a recorder that notes each box and answers from a script, so no window opens.

#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

MsgAnswer showMessageBox(QWidget* owner, const QString& text, const QString& title,
                         MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

// While alive, every box is recorded instead of shown. Answers are taken from the script in
// order; when the script is empty the first button's answer (Ok or Yes) is given.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void script(std::deque<MsgAnswer> answers);
    std::vector<MessageBoxRequest> shown() const;
    std::vector<QString> texts() const;
    void clear();

    MsgAnswer record(const MessageBoxRequest& request);

private:
    mutable std::mutex mutex_;
    std::vector<MessageBoxRequest> shown_;
    std::deque<MsgAnswer> answers_;
};

} // namespace platform
