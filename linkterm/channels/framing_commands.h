#pragma once
// A channel's "附加校验" and "新行" menu items: choosing one sets the channel's send framing and
// ticks it. User-interface thread.

#include "linkterm/datapath/send_framing.h"
#include "linkterm/shell/send_tools_menu.h"

namespace linkterm {

// Registers the channel's eight items and a start step that starts it from the described
// behaviour (no check, CR LF before the text).
void RegisterSendFramingCommands(int areaId, const FramingMenuItems& items);

// Sets the channel's framing and ticks its items (the restore of remembered settings).
void ApplySendFraming(int areaId, const FramingMenuItems& items, const SendFraming& framing);

} // namespace linkterm
