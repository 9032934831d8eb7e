#pragma once
// The simulator's state file: the module's stored settings as "key=value" lines, so that
// writes survive a restart of the simulator.

#include "tools/tq4802-sim/module_config.h"

#include <optional>
#include <string>

namespace tq4802sim {

// The settings in path over base; nullopt when the file exists but cannot be read (it is not a
// regular file, it is larger than a state file can be, the system refuses), *why then says why.
// A file that does not exist gives base.
std::optional<ModuleConfig> loadState(const std::string& path, const ModuleConfig& base,
                                      std::string* why = nullptr);
// Replaces the file as a whole (never half written, never emptied by a full disk); false when
// it cannot be written, the old file then stays as it was and *why says why.
bool saveState(const std::string& path, const ModuleConfig& config, std::string* why = nullptr);

} // namespace tq4802sim
