#pragma once
// Several modules in one run, for a production line that configures a batch: --port given more
// than once, or --station given more than once. The N-th --station goes with the N-th --port; a
// single --station goes with every port, several stations on one port share that port. Each
// port is worked on a thread of its own, at the same time as the others; the stations of one
// port (one RS-485 line) one after another. Every module ends with one line of output (with
// --json one JSON object per line); watch prints each module's lines as they come, marked with
// the module. Exit status 0 when every module succeeded, 1 when any failed, 2 for a usage error.

#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/ctl_text.h"

#include <QString>

#include <variant>
#include <vector>

namespace tq4802ctl {

struct ModuleTarget {
    QString port; // as given; empty: the port thermocfg remembers
    int station = 1;
    bool operator==(const ModuleTarget&) const = default;
};

bool NamesSeveralModules(const CtlOptions& options);
// The modules the options name, in the order given; the error when the counts do not pair up.
std::variant<std::vector<ModuleTarget>, Bilingual> ModuleTargets(const CtlOptions& options);

// One module's outcome as its line: the lines it printed (messages without the program's name,
// runs of spaces as one) joined by "; " after its name and result.
QString ModuleLine(const ModuleTarget& target, int exitCode, const QStringList& out,
                   const QStringList& errors, Language language);

int RunOnEveryModule(const CtlOptions& options, Language language);

} // namespace tq4802ctl
