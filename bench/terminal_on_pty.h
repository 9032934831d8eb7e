#pragma once
// The terminal's main dialog for the benchmarks that flood it through a pseudo-terminal: a fresh
// serial device map with the pseudo-terminal's slave side as COM3, the shell and serial commands
// registered, and the dialog shown.

#include "linkterm/serial/serial_commands.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QDialog>
#include <QFile>

#include <memory>

namespace bench {

inline std::unique_ptr<QDialog> OpenTerminalOnCom3(const testsupport::PtyPair& pty) {
    QFile::remove(platform::serialDeviceMapFile());
    platform::registerSerialDevice(pty.slavePath(), 3);
    linkterm::ClearDispatch();
    linkterm::RegisterShellCommands();
    linkterm::RegisterSerialChannel();
    auto dialog = linkterm::CreateMainDialog();
    dialog->show();
    return dialog;
}

} // namespace bench
