#pragma once
// The one way a worker thread reaches the window: run a call on the user-interface thread and
// wait for it, the way a worker sends a message to a control and waits for the answer.

#include <functional>

namespace platform {

// Runs call on the user-interface thread and returns when it has run. On the user-interface
// thread itself it runs at once. Returns false without running it when the user-interface
// thread no longer takes calls (the application is ending), so a waiting worker never hangs.
bool runOnUiThread(const std::function<void()>& call);

// Queues call to run on the user-interface thread and returns at once, from any thread (on the
// user-interface thread too: the call runs after the current one). For updates a worker does not
// wait for, such as a counter shown while data flows. A call still queued when the bridge is
// closed never runs.
void postToUiThread(std::function<void()> call);

// Stops the bridge: every worker waiting for a call that has not started yet is released at once
// (its runOnUiThread returns false and the call never runs), and later calls from workers return
// false at once. The main window calls it when it ends; it is also done when the application
// object goes away. User-interface thread only.
void closeUiBridge();

// How many workers are waiting for a call right now (for tests and diagnostics).
int waitingUiCalls();

// Takes calls again after closeUiBridge (a new window in the same process, as in tests).
void reopenUiBridge();

} // namespace platform
