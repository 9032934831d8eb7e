/*
 * Provides one process-wide recursive mutex, built on the first call.
 */
#include "platform/queued_call.h"

namespace platform {

std::recursive_mutex& queuedCallMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace platform
