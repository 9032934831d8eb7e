#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/startup.h"

namespace thermocfg {

void ShowMainWindow() {
    auto* window = new frmMain();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->InstallToolsMenu();
    // Shown before its load, so that a message box of the load ("未发现串口!") has the window
    // on screen behind it and closing the box is never taken for closing the last window.
    window->show();
    window->Load();
}

} // namespace thermocfg
