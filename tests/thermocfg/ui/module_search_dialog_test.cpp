// 查找模块 against the simulated module on the third of three mapped ports at 115200 bit/s (the
// other two are silent pseudo-terminals): found, offered and opened at its rate; and a search
// that stops when told.

#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/module_search_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using thermocfg::frmMain;
using uitest::Find;

namespace {

// COM1 and COM2 are open pseudo-terminals that nobody answers on, and COM3 is the simulator, so a
// search in port order meets both silent ports before the module.
class ModuleSearchDialogTest : public testing::Test {
protected:
    void SetUp() override {
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        uitest::ClearSettings();
        for (int com = 1; com <= 2; ++com) {
            silent.push_back(std::make_unique<testsupport::PtyPair>());
            ASSERT_EQ(platform::registerSerialDevice(silent.back()->slavePath(), com), com);
        }
        sim = std::make_unique<uitest::SimProcess>(
            QStringList{QStringLiteral("--com"), QStringLiteral("3"), QStringLiteral("--rate"),
                        QStringLiteral("115200")});
        ASSERT_TRUE(sim->ok());
        // Must come before the window loads: until a port is in this set, opening it gives
        // kSioBadPort.
        uitest::AllowPorts({1, 2, 3});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->InstallToolsMenu();
        window->show();
        window->Load();
    }
    // The window goes first, while the simulator and the pseudo-terminals it may have open still
    // exist. GoogleTest also runs this after a skip or a failed SetUp, when the pointers may be
    // null; reset() then does nothing.
    void TearDown() override {
        window.reset();
        sim.reset();
        for (int com = 1; com <= 2; ++com)
            platform::unregisterSerialDevice(com);
    }
    thermocfg::ModuleSearchDialog* Open() {
        window->findChild<QAction*>(QStringLiteral("actionModuleSearch"))->trigger();
        return window->findChild<thermocfg::ModuleSearchDialog*>();
    }

    platform::MessageBoxRecorder boxes;
    std::vector<std::unique_ptr<testsupport::PtyPair>> silent;
    std::unique_ptr<uitest::SimProcess> sim;
    std::unique_ptr<frmMain> window;
};

TEST_F(ModuleSearchDialogTest, FindsTheModuleAndOpensItsPortAtItsRate) {
    // Scripted before the search starts, because the box that offers the found port needs its
    // answer as soon as it appears.
    boxes.script({platform::MsgAnswer::Yes});
    auto* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The limit is well above the default 10 s, since the tries on two silent ports have to time
    // out before COM3 has its turn.
    ASSERT_TRUE(uitest::WaitFor([&] { return !boxes.shown().empty(); }, 30000));
    // The first 32 characters end inside the stop bit wording ("1 位停"), so port, rate and stop bit
    // count are compared but the parity is not.
    EXPECT_EQ(boxes.shown().front().text.left(32),
              QStringLiteral("在 COM3 以 115200 bit/s 找到模块 (1 位停止位，无校验)。").left(32));
    const QString tried = Find<QPlainTextEdit>(*dialog, QStringLiteral("tried"))->toPlainText();
    EXPECT_TRUE(tried.contains(QStringLiteral("COM1, 115200 bit/s: 通讯超时")));
    EXPECT_TRUE(tried.contains(QStringLiteral("COM2, 57600 bit/s: 通讯超时")));
    EXPECT_TRUE(tried.contains(QStringLiteral("COM3, 57600 bit/s: 通讯超时")));
    EXPECT_TRUE(tried.contains(QStringLiteral("COM3, 115200 bit/s: 通讯正常")));
    // Eight tries for each of the three ports, 24 in all.
    EXPECT_EQ(dialog->Search()->Done(), 3 * 8u);

    // Opened as the user said: COM3 at 115200, and the module answers there.
    ASSERT_TRUE(window->comm()->PortOpen());
    EXPECT_EQ(Find<QComboBox>(*window, QStringLiteral("ComboPort"))->currentText(),
              QStringLiteral("COM3"));
    EXPECT_EQ(Find<QComboBox>(*window, QStringLiteral("Combt"))->currentText(),
              QStringLiteral("115200"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ModuleSearchDialogTest, StopsWhenToldAndLeavesThePortsClosed) {
    auto* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Two finished tries put the stop in the middle of COM1's eight, neither before the first nor
    // between two ports.
    ASSERT_TRUE(uitest::WaitFor([&] { return dialog->Search()->Done() >= 2; }));
    Find<QPushButton>(*dialog, QStringLiteral("stop"))->click();
    // Waited for rather than checked at once, so a try still in progress at the click may come to
    // its end.
    ASSERT_TRUE(uitest::WaitFor([&] { return !dialog->Searching(); }));
    const std::size_t done = dialog->Search()->Done();
    EXPECT_LT(done, 8u);
    EXPECT_TRUE(Find<QLabel>(*dialog, QStringLiteral("trying"))
                    ->text()
                    .startsWith(QStringLiteral("已停止")));
    // Runs the event loop for a while: a try still queued after the stop would raise the count or
    // bring up a box.
    QTest::qWait(300);
    EXPECT_EQ(dialog->Search()->Done(), done);
    EXPECT_TRUE(boxes.shown().empty());
    // The port it was probing is free again: the main window opens it.
    auto* ports = Find<QComboBox>(*window, QStringLiteral("ComboPort"));
    ports->setCurrentIndex(ports->findText(QStringLiteral("COM1")));
    uitest::Press(*window, QStringLiteral("cmdOpenPort"));
    EXPECT_TRUE(window->comm()->PortOpen());
    // While the window's port is open the search does not start.
    EXPECT_FALSE(dialog->StartSearch());
    // No box had been shown up to the check above, so the last one comes from the steps after it,
    // here the refused start.
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("请先关闭串口"));
}

} // namespace
