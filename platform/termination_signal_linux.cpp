/*
 * Records the first termination signal in one atomic, which the handler sets and the program
 * polls.
 */
#include "platform/termination_signal.h"

#include <signal.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<int> requested{0};

extern "C" void onTerminationSignal(int sig) {
    int expected = 0;
    // Succeeds only while the value is 0, so later signals leave the first in place.
    requested.compare_exchange_strong(expected, sig);
}
} // namespace

void installTerminationHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a wait in progress returns with EINTR
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    // Writing to a closed pipe then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
}

bool terminationRequested() {
    return requested.load() != 0;
}

int terminationSignal() {
    return requested.load();
}

} // namespace platform
