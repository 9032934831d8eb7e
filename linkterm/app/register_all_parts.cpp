#include "linkterm/app/register_all_parts.h"

#include "linkterm/channels/file_commands.h"
#include "linkterm/commands/saved_commands_dialog.h"
#include "linkterm/net/net_commands.h"
#include "linkterm/ping/ping_commands.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/settings/remembered_settings.h"
#include "linkterm/shell/shell_commands.h"

namespace linkterm {

void RegisterAllParts() {
    // The shell first: a part registered later may take over one of its numbers.
    RegisterShellCommands();
    // Each further part adds its Register...() call here, in the order its start steps run:
    // the serial side, the network side, the data paths, the ping tool.
    RegisterSerialChannel();
    RegisterNetworkChannel();
    RegisterFileCommands();
    RegisterPingTool();
    RegisterSavedCommands();
    // Last: the remembered settings are put back into the complete window.
    RegisterRememberedSettings();
}

} // namespace linkterm
