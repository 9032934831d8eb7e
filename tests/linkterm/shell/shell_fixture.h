#pragma once
// A main dialog built and shown for one test, with the shell's own commands connected and
// every message box recorded instead of shown.

#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QDialog>

#include <memory>

#include <gtest/gtest.h>

namespace shelltest {

struct ShellTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        linkterm::ClearDispatch();
        linkterm::RegisterShellCommands();
        dialog = linkterm::CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        dialog.reset();
        linkterm::ClearDispatch();
    }
};

} // namespace shelltest
