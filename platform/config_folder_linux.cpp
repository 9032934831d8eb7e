/*
 * Builds the settings path from XDG_CONFIG_HOME, or from ~/.config when that is empty or relative.
 */
#include "platform/config_folder.h"

#include <QDir>

namespace platform {

QString configFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tq4802kit");
}

} // namespace platform
