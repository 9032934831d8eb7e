#pragma once
// The one way a worker thread reaches the window: run a call on the user-interface thread and
// wait for it, the way a worker sends a message to a control and waits for the answer.

#include <functional>

namespace platform {

// Runs call on the user-interface thread and returns when it has run. On the user-interface
// thread itself it runs at once. Returns false without running it when the user-interface
// thread no longer takes calls (the application is ending), so a waiting worker never hangs.
bool runOnUiThread(const std::function<void()>& call);

} // namespace platform
