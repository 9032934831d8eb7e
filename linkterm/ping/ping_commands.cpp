#include "linkterm/ping/ping_commands.h"

#include "linkterm/ping/ping_dialog.h"
#include "linkterm/ping/ping_tool.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/ip_address_edit.h"
#include "linkterm/shell/main_dialog.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace linkterm {

namespace {

constexpr int kTargetIp = 1013;

void openPingDialog() {
    SetControlChecked(kPingRadioButton, true);
    // The target IP as the control gives it: host byte order, empty fields as 0.
    const auto* target = qobject_cast<IpAddressEdit*>(Control(kTargetIp));
    const std::uint32_t address = target ? target->address() : 0;
    if (RunPingDialog(MainDialog(), address) == 2) {
        EnableControl(kPingRadioButton, false);
        SetControlChecked(kPingRadioButton, false);
        EnableControl(kPingRadioButton, true);
    }
}

} // namespace

void RegisterPingTool() {
    RegisterCommand(kPingRadioButton, [](int, int) { openPingDialog(); });
    RegisterCommand(kPingMenuItem, [](int, int) {
        SetControlChecked(kPingRadioButton, true);
        openPingDialog();
    });
    RegisterCloseStep([] {
        ShutdownPing([] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            platform::sleepMs(1);
        });
    });
}

} // namespace linkterm
