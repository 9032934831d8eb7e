#pragma once
// Waiting on the user-interface thread for a worker to end. The worker may itself be waiting
// for a call on the user-interface thread (a control it reads, or room in its receive queue), so
// the wait keeps running those calls; the user's own input is held back until the wait is over.

#include <functional>

namespace linkterm {

void WaitOnUiThreadUntil(const std::function<bool()>& done);
// One turn of that wait: runs pending calls, then sleeps 1 ms.
void PumpUiCalls();

} // namespace linkterm
