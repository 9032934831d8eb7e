#include "linkterm/net/net_commands.h"

#include "linkterm/datapath/capture_seam.h"
#include "linkterm/channels/framing_commands.h"
#include "linkterm/channels/send_controls.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_send.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/socket_event_dispatch.h"

namespace linkterm {

void RegisterNetworkChannel() {
    RegisterStartStep(InitNetworkSettings);
    RegisterCommand(kNetOpenButton, [](int, int) { ToggleNetwork(NetCaptureFile()); });
    RegisterCommand(kProtocolList, [](int, int code) {
        if (code == kCbnSelChange)
            ApplyProtocolChoice();
    });
    RegisterCommand(kAdapterList, [](int, int code) {
        if (code == kCbnSelChange)
            ShowAdapter();
    });
    RegisterCommand(kRefreshButton, [](int, int) { ListAdapters(); });
    RegisterCommand(1024, [](int, int) { OnNetSendButton(NetSendFile()); });
    RegisterSendFramingCommands(NetSendControls().area, kNetFramingItems);
    RegisterSocketEventHandlers({QueueAcceptClient, QueueSocketClosed});
    // No new send starts, the role closes (which ends a send in progress and the receive
    // thread), then the sender's thread has ended.
    RegisterCloseStep([] {
        StopNetSender();
        CloseNetwork();
        ShutdownNetSender();
    });
}

} // namespace linkterm
