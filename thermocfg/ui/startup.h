#pragma once
// Program start: the splash first, the main window from the splash's timer.

#include <functional>

namespace thermocfg {

// True from start-up until the main window is shown; decides whether the splash's timer may run.
// Touched on the user-interface thread only.
extern bool SplashRunning;

// Shows the configuration tool's main window and runs its load.
void ShowMainWindow();

// Installs the Chinese texts of the standard buttons, sets SplashRunning = true, then shows the
// splash without waiting for it. showMain is what the splash runs at its fifteenth tick (the
// main window unless a test puts something else there).
void StartUp(std::function<void()> showMain = ShowMainWindow);

} // namespace thermocfg
