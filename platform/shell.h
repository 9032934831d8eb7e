#pragma once
// Opening a document or web address with the desktop's default handler.

#include <QString>

#include <functional>

namespace platform {

// True when the desktop accepted the address.
bool openAddress(const QString& address);

// Tests replace the desktop handler; an empty function restores it.
void setOpenAddressHandler(std::function<bool(const QString&)> handler);

} // namespace platform
