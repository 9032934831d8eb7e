#include "linkterm/serial/serial_line_control.h"

#include "linkterm/serial/serial_channel.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/send_tools_menu.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

namespace linkterm {

namespace {

const char* const kModemLineNames[] = {"CTS", "DSR", "DCD", "RI"};

// The break under way: one at a time; a press while one runs is ignored.
struct BreakWorker {
    std::thread thread;
    std::atomic<bool> busy{false};
    void join() {
        if (thread.joinable())
            thread.join();
    }
    ~BreakWorker() { join(); }
};

BreakWorker& breakWorker() {
    static BreakWorker worker;
    return worker;
}

QPointer<QTimer>& pollTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

// While the port is open; the first tick after the close shows the lines as unknown and
// ends the polling until the next open.
void pollLines() {
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    const bool open = SerialPortIsOpen() && link;
    ShowModemLines(open ? link->modemLines() : std::nullopt);
    EnableMenuItem(kBreakMenuItem, open);
    if (!open && pollTimer())
        pollTimer()->stop();
}

void startPolling() {
    QWidget* dialog = MainDialog();
    if (!dialog)
        return;
    // The timer lives with the dialog and ends with it.
    if (!pollTimer()) {
        pollTimer() = new QTimer(dialog);
        QObject::connect(pollTimer(), &QTimer::timeout, pollTimer(), pollLines);
    }
    pollTimer()->start(kModemLinePollMs);
}

void sendBreak() {
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    if (!SerialPortIsOpen() || !link)
        return;
    BreakWorker& w = breakWorker();
    if (w.busy.exchange(true))
        return;
    w.join(); // the previous break is over: its thread has only to be collected
    w.thread = std::thread([link, &w] {
        link->sendBreak(kBreakMs);
        w.busy.store(false);
    });
}

void outputLineChanged(bool rts) {
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    if (!SerialPortIsOpen() || !link)
        return; // applied when the port opens
    if (rts)
        link->setRts(RtsWanted());
    else
        link->setDtr(DtrWanted());
}

} // namespace

QString ModemLineText(const QString& name, std::optional<bool> on) {
    const QString state = !on   ? QStringLiteral("未知")
                          : *on ? QStringLiteral("1")
                                : QStringLiteral("0");
    return name + QStringLiteral("：") + state;
}

void ShowModemLines(const std::optional<platform::SerialModemLines>& lines) {
    const std::optional<bool> states[] = {
        lines ? std::optional(lines->cts) : std::nullopt,
        lines ? std::optional(lines->dsr) : std::nullopt,
        lines ? std::optional(lines->dcd) : std::nullopt,
        lines ? std::optional(lines->ri) : std::nullopt,
    };
    for (int i = 0; i < 4; ++i)
        SetMenuItemText(kModemLineItems[i],
                        ModemLineText(QString::fromLatin1(kModemLineNames[i]), states[i]));
}

bool RtsWanted() {
    return IsMenuItemTicked(kRtsMenuItem);
}

bool DtrWanted() {
    return IsMenuItemTicked(kDtrMenuItem);
}

void ApplyOutputLines(bool rts, bool dtr) {
    TickMenuItem(kRtsMenuItem, rts);
    TickMenuItem(kDtrMenuItem, dtr);
    outputLineChanged(true);
    outputLineChanged(false);
}

void SerialLineOpened(SerialLink& link) {
    // The open raised both lines; only a line the user dropped is touched, so that a user who
    // never uses these items gets the port as the open leaves it.
    if (!RtsWanted())
        link.setRts(false);
    if (!DtrWanted())
        link.setDtr(false);
    ShowModemLines(link.modemLines());
    EnableMenuItem(kBreakMenuItem, true);
    startPolling();
}

void WaitForSerialBreak() {
    breakWorker().join();
}

void RegisterSerialLineCommands() {
    RegisterStartStep([] {
        TickMenuItem(kRtsMenuItem, true);
        TickMenuItem(kDtrMenuItem, true);
        ShowModemLines(std::nullopt);
        EnableMenuItem(kBreakMenuItem, false);
    });
    RegisterCommand(kRtsMenuItem, [](int, int) { outputLineChanged(true); });
    RegisterCommand(kDtrMenuItem, [](int, int) { outputLineChanged(false); });
    RegisterCommand(kBreakMenuItem, [](int, int) { sendBreak(); });
    RegisterCloseStep(WaitForSerialBreak);
}

} // namespace linkterm
