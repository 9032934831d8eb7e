/*
 * Keeps the temporary folder in a static, since a local one would be deleted on return.
 */
#include "isolated_config.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {

void isolateConfigFolder() {
    static std::unique_ptr<QTemporaryDir> dir;
    dir = std::make_unique<QTemporaryDir>();
    setenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit().constData(), 1);
}

} // namespace testsupport
