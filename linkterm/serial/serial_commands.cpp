#include "linkterm/serial/serial_commands.h"

#include "linkterm/channels/area_commands.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/channels/framing_commands.h"
#include "linkterm/channels/send_controls.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_line_control.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/dispatch.h"

namespace linkterm {

void RegisterSerialChannel() {
    RegisterStartStep(InitSerialSettings);
    RegisterCommand(1008, [](int, int) { ScanSerialPorts(); });
    RegisterCommand(1009, [](int, int) { ToggleSerialPort(SerialCaptureFile()); });
    RegisterCommand(1023, [](int, int) { OnSerialSendButton(SerialSendFile()); });
    RegisterReceiveAreaCommands();
    RegisterSendFramingCommands(SerialSendControls().area, kSerialFramingItems);
    RegisterSerialLineCommands();
    // No new send starts, the port closes (which wakes a send that waits in a write), then the
    // sender's thread has ended.
    RegisterCloseStep([] {
        StopSerialSender();
        CloseSerialPort();
        ShutdownSerialSender();
    });
}

} // namespace linkterm
