#pragma once
// The commands of tq4802ctl; each returns its exit code.

#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/session.h"

#include <QStringList>

namespace tq4802ctl {

int RunRead(Session& session);
int RunDump(Session& session);
int RunWrite(Session& session);
int RunLoad(Session& session);
int RunWatch(Session& session);
int RunRestart(Session& session);
int RunReset(Session& session);
// The scan opens ports itself, one probe at a time.
int RunScan(const CtlOptions& options, Language language);

// The whole program: options, then the command. arguments without the program's name.
int RunTool(const QStringList& arguments);

} // namespace tq4802ctl
