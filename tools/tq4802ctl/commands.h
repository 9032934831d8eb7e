#pragma once
// The commands of tq4802ctl; each returns its exit code.

#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/session.h"

#include <QByteArray>
#include <QStringList>

namespace tq4802ctl {

int RunRead(Session& session);
int RunDump(Session& session);
int RunWrite(Session& session);
int RunLoad(Session& session);
// load of a document already read: file names it in messages ("-" for standard input).
int LoadDocument(Session& session, const QString& file, const QByteArray& document);
int RunWatch(Session& session);
int RunRestart(Session& session);
int RunReset(Session& session);
// The scan opens ports itself, one probe at a time.
int RunScan(const CtlOptions& options, Language language);

// Every command but scan, on the session's module.
int RunCommand(Session& session);

// The whole program: options, then the command. arguments without the program's name.
int RunTool(const QStringList& arguments);

} // namespace tq4802ctl
