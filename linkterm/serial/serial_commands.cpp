#include "linkterm/serial/serial_commands.h"

#include "linkterm/datapath/area_commands.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

namespace linkterm {

void RegisterSerialChannel() {
    RegisterCommand(1008, [](int, int) { ScanSerialPorts(); });
    RegisterCommand(1009, [](int, int) { ToggleSerialPort(SerialCaptureFile()); });
    RegisterCommand(1023, [](int, int) { OnSerialSendButton(SerialSendFile()); });
    RegisterCommand(1067, [](int, int) {
        SetControlText(1023, IsControlChecked(1067) ? QStringLiteral("开始发送")
                                                    : QStringLiteral("发送"));
    });
    RegisterReceiveAreaCommands();
    RegisterCloseStep([] {
        ShutdownSerialSender();
        CloseSerialPort();
    });
}

} // namespace linkterm
