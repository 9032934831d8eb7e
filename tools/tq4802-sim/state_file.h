#pragma once
// The simulator's state file: the module's stored settings as "key=value" lines, so that
// writes survive a restart of the simulator.

#include "tools/tq4802-sim/module_config.h"

#include <optional>
#include <string>

namespace tq4802sim {

// The settings in path over base; nullopt when the file exists but cannot be read. A file
// that does not exist gives base.
std::optional<ModuleConfig> loadState(const std::string& path, const ModuleConfig& base);
// Replaces the file as a whole (never half written); false when it cannot be written.
bool saveState(const std::string& path, const ModuleConfig& config);

} // namespace tq4802sim
