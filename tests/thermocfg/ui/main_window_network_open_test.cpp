// Opening a port on the network from the main window, whose server never answers: the window
// keeps running while the open waits for it, takes no input meanwhile, and closes when asked;
// the module search and the scan wait for their turn. The servers' bounds are made long, so a
// wait that ran out would record what went wrong with the port, which a given-up open does not.

#include "platform/message_box.h"
#include "platform/network_port_problem.h"
#include "platform/serial_device_map.h"
#include "platform/serial_port_network.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/silent_listeners.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/module_search_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using thermocfg::frmMain;
using uitest::Find;
using uitest::MonitorText;

namespace {

class MainWindowNetworkOpenTest : public testing::Test {
protected:
    void SetUp() override {
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        uitest::ClearSettings();
        platform::detail::NetworkSerialLink::setTimesForTesting(60000, 60000);
    }
    void TearDown() override {
        window.reset();
        sim.reset();
        for (int com : mapped)
            platform::unregisterSerialDevice(com);
        platform::detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
    }

    // The simulated module, on COM<com>.
    void StartSim(int com, QStringList options = {}) {
        sim = std::make_unique<uitest::SimProcess>(
            options << QStringLiteral("--com") << QString::number(com) << QStringLiteral("--seed")
                    << QStringLiteral("7"));
        ASSERT_TRUE(sim->ok());
        allowed.insert(sim->comNumber());
    }
    // COM<number>=url appended to the device map.
    void MapNetworkPort(int number, const QString& url) {
        QFile map(platform::serialDeviceMapFile());
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write(QStringLiteral("COM%1=%2\n").arg(number).arg(url).toUtf8());
        mapped.push_back(number);
        allowed.insert(number);
    }
    void ShowWindow() {
        uitest::AllowPorts(allowed);
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->InstallToolsMenu();
        window->show();
        window->Load();
    }
    QComboBox* List(const char* name) {
        return Find<QComboBox>(*window, QString::fromLatin1(name));
    }
    void Choose(const QString& port) {
        List("ComboPort")->setCurrentIndex(List("ComboPort")->findText(port));
        ASSERT_EQ(List("ComboPort")->currentText(), port);
        List("Combt")->setCurrentIndex(List("Combt")->findText(QStringLiteral("9600")));
    }

    platform::MessageBoxRecorder boxes;
    std::unique_ptr<uitest::SimProcess> sim;
    std::set<int> allowed;
    std::vector<int> mapped;
    std::unique_ptr<frmMain> window;
};

// While 打开 waits for a server that never answers (its connect, or the negotiation of a
// connection that was made), a timer and a queued call run on the window thread, and a click
// and typing reach nothing. A close request of the window gives the open up and is carried out
// once the wait has ended: 打开 returns with the port closed, as after a failed open, and
// nothing recorded as wrong with the port. The simulator's port opens and answers after.
TEST_F(MainWindowNetworkOpenTest, AWaitingOpenKeepsTheWindowRunningTakesNoInputAndEndsOnClose) {
    testsupport::UnansweredListener unanswered;
    testsupport::MuteListener mute;
    struct Case {
        const char* what;
        QString url;
        bool negotiation; // the connection is made, the server never speaks
    };
    const Case cases[] = {
        {"unanswered connect, raw TCP", unanswered.url("tcp"), false},
        {"unanswered connect, RFC 2217", unanswered.url("rfc2217"), false},
        {"unanswered negotiation", mute.url("rfc2217"), true},
    };
    StartSim(7);
    int number = 2;
    for (const Case& c : cases)
        MapNetworkPort(number++, c.url);
    if (HasFatalFailure())
        return;
    ShowWindow();
    number = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString port = QStringLiteral("COM%1").arg(number++);
        if (!window->isVisible())
            window->show();
        Choose(port);
        if (HasFatalFailure())
            return;
        auto* station = Find<QLineEdit>(*window, QStringLiteral("Slaveaddr"));
        station->setText(QStringLiteral("1"));
        const QString monitor = MonitorText(*window);
        int ticksDuringTheWait = 0;
        bool queuedRanDuringTheWait = false;
        bool visibleAfterTheClose = false;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (!window->comm()->OpenUnderWay())
                return;
            if (++ticksDuringTheWait == 1) {
                QMetaObject::invokeMethod(
                    window.get(), [&] { queuedRanDuringTheWait = window->comm()->OpenUnderWay(); },
                    Qt::QueuedConnection);
                return;
            }
            if (!queuedRanDuringTheWait)
                return;
            during.stop();
            if (c.negotiation) {
                EXPECT_TRUE(mute.waitForClient());
            }
            // CLR would empty the monitor, the keys would change the station address.
            uitest::Press(*window, QStringLiteral("Command23"));
            QTest::keyClicks(station, QStringLiteral("27"));
            window->close();
            visibleAfterTheClose = window->isVisible();
        });
        during.start(1);
        uitest::Press(*window, QStringLiteral("cmdOpenPort")); // returns once the open has ended
        during.stop();
        EXPECT_GT(ticksDuringTheWait, 1);
        EXPECT_TRUE(queuedRanDuringTheWait);
        EXPECT_TRUE(visibleAfterTheClose) << "the close waits for the open's end";
        EXPECT_EQ(MonitorText(*window), monitor);
        EXPECT_EQ(station->text(), QStringLiteral("1"));
        EXPECT_FALSE(window->comm()->PortOpen());
        EXPECT_FALSE(window->comm()->OpenUnderWay());
        EXPECT_FALSE(platform::lastNetworkPortProblem(c.url).has_value())
            << "the wait ran out: "
            << platform::lastNetworkPortProblem(c.url)->english.toStdString();
        EXPECT_TRUE(Find<QPushButton>(*window, QStringLiteral("cmdOpenPort"))->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(*window, QStringLiteral("cmdClosePort"))->isEnabled());
        EXPECT_TRUE(uitest::WaitFor([&] { return !window->isVisible(); }));
        EXPECT_TRUE(boxes.shown().empty());
    }

    // Everything is usable after: the simulator's port opens and the module answers.
    window->show();
    Choose(sim->comName());
    if (HasFatalFailure())
        return;
    uitest::Press(*window, QStringLiteral("cmdOpenPort"));
    ASSERT_TRUE(window->comm()->PortOpen());
    Find<QLineEdit>(*window, QStringLiteral("Slaveaddr"))->setText(QStringLiteral("1"));
    uitest::Press(*window, QStringLiteral("Command20"));
    EXPECT_TRUE(
        uitest::WaitFor([&] { return MonitorText(*window).contains(QStringLiteral("接收: ")); }));
    EXPECT_EQ(Find<QLineEdit>(*window, QStringLiteral("fhGPRSaddr"))->text(), QStringLiteral("1"));
}

// The scan's steps and the module search's run from timers, which fire during an open's wait
// too: a step that finds an open under way waits for its turn instead of opening a second
// port (or being refused). The search tries a network port whose connect goes unanswered until
// a short bound, then a silent pseudo-terminal, each rate once and in order; the scan, started
// beside it, tries two such network ports in its turn and finds the module on COM9 at
// 1200 bit/s, which the search does not try.
TEST_F(MainWindowNetworkOpenTest, TheScanAndTheModuleSearchEachWaitForTheOthersOpen) {
    platform::detail::NetworkSerialLink::setTimesForTesting(300, 300);
    StartSim(9, {QStringLiteral("--rate"), QStringLiteral("1200")});
    testsupport::UnansweredListener unanswered;
    for (int number = 2; number <= 3; ++number)
        MapNetworkPort(number, unanswered.url("tcp"));
    if (HasFatalFailure())
        return;
    testsupport::PtyPair silent;
    ASSERT_TRUE(silent.ok());
    ASSERT_EQ(platform::registerSerialDevice(silent.slavePath(), 12), 12);
    mapped.push_back(12);
    allowed.insert(12);
    ShowWindow();
    uitest::AllowPorts({2, 12}); // the ports the search lists
    window->findChild<QAction*>(QStringLiteral("actionModuleSearch"))->trigger();
    auto* dialog = window->findChild<thermocfg::ModuleSearchDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Searching());
    uitest::AllowPorts(allowed);
    uitest::ForgetOpens();
    Find<QPushButton>(*window, QStringLiteral("Command1"))->click();
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).contains(QStringLiteral("检测完成!")); }, 60000));
    const QString monitor = MonitorText(*window);
    EXPECT_TRUE(monitor.contains(QStringLiteral("完成检测: COM-9, 波特率 = 1200, 通讯正常")))
        << monitor.toStdString();

    ASSERT_TRUE(uitest::WaitFor([&] { return !dialog->Searching(); }, 60000));
    QStringList expected;
    for (const std::int32_t rate : thermocfg::ModuleSearch::ModuleRates())
        expected << QStringLiteral("COM2, %1 bit/s: 无法打开").arg(rate);
    for (const std::int32_t rate : thermocfg::ModuleSearch::ModuleRates())
        expected << QStringLiteral("COM12, %1 bit/s: 通讯超时").arg(rate);
    EXPECT_EQ(Find<QPlainTextEdit>(*dialog, QStringLiteral("tried"))->toPlainText().toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    // Each try of the network ports reached them: the search's eight and the scan's one (its
    // first rate fails).
    EXPECT_EQ(uitest::OpensOf(2), 8 + 1);
    EXPECT_EQ(uitest::OpensOf(3), 1);
}

} // namespace
