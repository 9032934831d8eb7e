#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP as a request to end: a command-line program installs
// the handlers once and checks the request in its loop, so it can tidy up before it exits.
// A blocking wait in the platform services (PseudoTerminal::read) returns early on a signal.

namespace platform {

void installTerminationHandlers();
// True once one of the signals has come; the number of the first one.
bool terminationRequested();
int terminationSignal();

} // namespace platform
