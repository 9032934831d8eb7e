#pragma once

#include <QString>

namespace platform {

// The kit's folder in the user's configuration folder: $XDG_CONFIG_HOME/tq4802kit, or
// ~/.config/tq4802kit. Read from the environment at every call, so a test may point
// XDG_CONFIG_HOME at a temporary folder. The folder is not created here.
QString configFolder();

} // namespace platform
