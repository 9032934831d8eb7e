/*
 * Converts the C library's text for an error number from the local encoding.
 */
#include "platform/system_error.h"

#include <cstring>

namespace platform {

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace platform
