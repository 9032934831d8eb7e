#pragma once
// The items of the port section's lists (the PC's own line settings) live with the module's
// lists, so that the command-line tool reads the remembered rate by the same list.

#include "thermocfg/module/lists.h"
