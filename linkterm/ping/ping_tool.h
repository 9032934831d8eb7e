#pragma once
// The ping tool's runs: StartPing makes a new run with its own flag on a thread of its own;
// StopPing stops the current run without waiting for its thread (the user-interface thread
// never waits for a worker that may be waiting for it). A new run's thread first lets the
// previous thread end, which is quick: stopping cuts its receive wait and pause short.

#include <functional>
#include <memory>

namespace linkterm {

class PingWindow;

void StartPing(std::shared_ptr<PingWindow> window);
void StopPing();
// The current run goes on (the PingRunning flag of the tool).
bool PingRunning();
// Stops the current run and waits for every ping thread to end, calling pump while it waits
// so that the thread's calls on the user-interface thread still run. For the exit and tests.
void ShutdownPing(const std::function<void()>& pump);

} // namespace linkterm
