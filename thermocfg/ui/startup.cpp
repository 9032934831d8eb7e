#include "thermocfg/ui/startup.h"

#include "thermocfg/ui/frm_splash.h"

namespace thermocfg {

bool SplashRunning = false;

void StartUp(std::function<void()> showMain) {
    SplashRunning = true;
    auto* splash = new frmSplash(std::move(showMain));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

} // namespace thermocfg
