#include "linkterm/channels/framing_commands.h"

#include "linkterm/shell/dispatch.h"

namespace linkterm {

void ApplySendFraming(int areaId, const FramingMenuItems& items, const SendFraming& framing) {
    SendFramingOf(areaId) = framing;
    TickMenuItem(items.checksumFirst + static_cast<int>(framing.checksum), true);
    TickMenuItem(items.newLineFirst + static_cast<int>(framing.newLine), true);
}

void RegisterSendFramingCommands(int areaId, const FramingMenuItems& items) {
    RegisterStartStep([areaId, items] { ApplySendFraming(areaId, items, SendFraming{}); });
    for (int k = 0; k < 4; ++k) {
        RegisterCommand(items.checksumFirst + k, [areaId, items, k](int, int) {
            SendFraming f = SendFramingOf(areaId);
            f.checksum = static_cast<SendChecksum>(k);
            ApplySendFraming(areaId, items, f);
        });
        RegisterCommand(items.newLineFirst + k, [areaId, items, k](int, int) {
            SendFraming f = SendFramingOf(areaId);
            f.newLine = static_cast<NewLinePlacement>(k);
            ApplySendFraming(areaId, items, f);
        });
    }
}

} // namespace linkterm
