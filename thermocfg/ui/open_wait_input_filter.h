#pragma once
// While the window thread waits for a port on the network to open, the windows keep painting
// and running their timers but take no input: a click or a key could start a second open, or
// change the port under the open. A close request of the main window gives the open up at once
// and is carried out once the wait has ended. Windows that appear during the wait (a message
// box of a timer's step) take their input as always.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace thermocfg {

class OpenWaitInputFilter : public QObject {
public:
    // Holds off the input of the windows shown now; giveUp runs on a close request.
    OpenWaitInputFilter(QWidget& mainWindow, std::function<void()> giveUp);
    // Stops holding input off, and carries out a close requested meanwhile (queued, so that
    // the open's caller finishes its step first).
    ~OpenWaitInputFilter() override;
    OpenWaitInputFilter(const OpenWaitInputFilter&) = delete;
    OpenWaitInputFilter& operator=(const OpenWaitInputFilter&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mainWindow_;
    QList<QPointer<QWidget>> held_;
    std::function<void()> giveUp_;
    QList<QPointer<QWidget>> closeRequested_;
};

} // namespace thermocfg
