#include "linkterm/channels/area_commands.h"

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/channels/receive_view_options.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

#include <QWidget>

namespace linkterm {

namespace {

AreaText* areaOf(int id) {
    return dynamic_cast<AreaText*>(Control(id));
}

} // namespace

void SetAreaHex(int areaId, bool on) {
    AreaText* area = areaOf(areaId);
    ZeroMarkList* marks = ZeroMarksOf(areaId);
    if (!area || !marks)
        return;
    // Runs on the user-interface thread, where the receive threads' display steps run too, so
    // the two never interleave on one area.
    ConvertArea(*area, *marks, on ? AreaDirection::ToHex : AreaDirection::ToText);
    SetAreaShowsHex(areaId == 1018 ? NetReceiveChannel() : SerialReceiveChannel(), on);
}

void RegisterReceiveAreaCommands() {
    RegisterCommand(1056, [](int, int) { SetAreaHex(1011, IsControlChecked(1056)); });
    RegisterCommand(1060, [](int, int) { SetAreaHex(1018, IsControlChecked(1060)); });
    RegisterCommand(1071, [](int, int) { ResetSerialCounters(); });
    RegisterCommand(1070, [](int, int) { ResetNetCounters(); });
    RegisterReceiveViewOptions();
}

} // namespace linkterm
