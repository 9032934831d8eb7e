/*
 * Passes an address to the installed override, or to the desktop when none is set.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

#include <mutex>

namespace platform {

namespace {
std::mutex handlerMutex;
std::function<bool(const QString&)> handlerOverride;
} // namespace

bool openAddress(const QString& address) {
    {
        std::lock_guard lock(handlerMutex);
        // The override runs with the mutex held, so it must not call openAddress or
        // setOpenAddressHandler itself.
        if (handlerOverride)
            return handlerOverride(address);
    }
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void setOpenAddressHandler(std::function<bool(const QString&)> handler) {
    std::lock_guard lock(handlerMutex);
    handlerOverride = std::move(handler);
}

} // namespace platform
