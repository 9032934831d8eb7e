#pragma once
// While the window waits for a worker's open or connect, the window stays the user's as far as
// the wait allows: the button that cancels the wait takes its input, a close request of the
// main window cancels the wait and is carried out once the wait has ended; other input to the
// main window is held off (its controls may not change under the wait). Windows of their own
// (a worker's message box) take their input as always.

#include <QObject>

#include <functional>

namespace linkterm {

class WaitInputFilter : public QObject {
public:
    // Watches the application's input from now on; cancel runs on a close request.
    WaitInputFilter(int cancelButtonId, std::function<void()> cancel);
    // Stops watching, and carries out a close requested meanwhile (queued, so that the caller
    // finishes its step first).
    ~WaitInputFilter() override;
    WaitInputFilter(const WaitInputFilter&) = delete;
    WaitInputFilter& operator=(const WaitInputFilter&) = delete;

    bool closeRequested() const { return closeRequested_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int cancelButtonId_;
    std::function<void()> cancel_;
    bool closeRequested_ = false;
};

} // namespace linkterm
