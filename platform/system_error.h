#pragma once
// The system's own words for an error number ("Connection reset by peer", "No space left on
// device"), as the tools' messages show them.
#include <QString>

namespace platform {

QString systemErrorText(int error);

} // namespace platform
