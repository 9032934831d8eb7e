// The main window's port section, settings, send path, answer trigger and monitor, on real
// pseudo-terminals registered in the serial device map; the test plays the module.

#include "platform/message_box.h"
#include "platform/serial_access.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "tests/support/fixtures/denied_device.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/ser2net_server.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/program_identity.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

#include <gtest/gtest.h>

#include <memory>

using thermocfg::frmMain;
using uitest::Bytes;
using uitest::Find;
using uitest::MonitorText;
using uitest::Press;

namespace {

// Fixture in which Port puts pseudo-terminals under COM numbers, Store prepares the settings, and
// Window builds the form that reads both while loading. Ports and settings therefore have to be in
// place before Window is called, unless a test is about a later change. The other helpers look up
// controls in the current window, so they need Window to have run first.
class MainWindowPortTest : public testing::Test {
protected:
    void SetUp() override {
        uitest::ClearSettings();
        // Starts with an empty list of allowed ports. A test that never calls Port therefore sees
        // an empty port list, whatever the machine itself has.
        uitest::AllowPorts({});
    }
    // The window goes first, so that its port object is gone before the COM numbers are taken out
    // of the device map. The pseudo-terminals are members and live until the fixture itself is
    // destroyed.
    void TearDown() override {
        window.reset();
        for (int com : registered)
            platform::unregisterSerialDevice(com);
    }

    // A pseudo-terminal under a COM number; the test holds its master side.
    testsupport::PtyPair& Port(int com) {
        // Held by pointer, so the reference returned for one port stays valid when a later call
        // makes the vector grow.
        ptys.push_back(std::make_unique<testsupport::PtyPair>());
        EXPECT_TRUE(ptys.back()->ok());
        // The registration returns the number it assigned, which has to be the requested one,
        // because the tests name the port by it.
        EXPECT_EQ(platform::registerSerialDevice(ptys.back()->slavePath(), com), com);
        registered.push_back(com);
        // The call replaces the whole allowed set, so the full list of registered numbers is
        // passed again and not just the new one.
        uitest::AllowPorts({registered.begin(), registered.end()});
        return *ptys.back();
    }
    // Builds, shows and loads a new form. On a repeated call the old window is destroyed by the
    // assignment, after the new one is constructed but before it loads. Message boxes raised while
    // loading are already in boxes when this returns.
    frmMain& Window() {
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->show();
        window->Load();
        return *window;
    }
    QComboBox* List(const char* name) {
        return Find<QComboBox>(*window, QString::fromLatin1(name));
    }
    QLineEdit* Text(const char* name) {
        return Find<QLineEdit>(*window, QString::fromLatin1(name));
    }
    QPushButton* Button(const char* name) {
        return Find<QPushButton>(*window, QString::fromLatin1(name));
    }
    // Selects by text and presses Open without checking the outcome, because some tests expect the
    // open to fail. A text that is not listed gives -1 from findText, which leaves the list with
    // nothing selected.
    void OpenAt(const QString& port, const QString& rate) {
        List("ComboPort")->setCurrentIndex(List("ComboPort")->findText(port));
        List("Combt")->setCurrentIndex(List("Combt")->findText(rate));
        Press(*window, QStringLiteral("cmdOpenPort"));
    }
    // The fallback "absent" tells a key that was never written apart from one that was stored with
    // an empty or zero value.
    static QString Stored(const QString& key) {
        return platform::loadSetting(thermocfg::kAppName, QStringLiteral("Config"), key,
                                     QStringLiteral("absent"));
    }
    // Has an effect on the form only when called before Window, since the stored choices are
    // applied during the load.
    static void Store(const QString& key, const QString& value) {
        platform::saveSetting(thermocfg::kAppName, QStringLiteral("Config"), key, value);
    }

    // Records the message boxes for the tests to inspect. It is declared first so that it is
    // destroyed last, after the window that may still show one.
    platform::MessageBoxRecorder boxes;
    std::vector<std::unique_ptr<testsupport::PtyPair>> ptys;
    std::vector<int> registered;
    std::unique_ptr<frmMain> window;
};

// Positions count from zero: with COM1 and COM3 listed, "1" selects COM3, and "5" in the rate list
// selects 9600. A number outside the list or a text that is no number leaves that list without a
// selection, while a missing key falls back to the first entry.
TEST_F(MainWindowPortTest, StoredPositionsSelectPortAndRate) {
    Port(1);
    Port(3);
    struct Case {
        QString comPort, baudrate; // "" = not stored
        QString port, rate;        // selected texts, "" = nothing selected
        // Last and defaulted, so the rows that do not concern the remembered name can leave it
        // out.
        QString name = {};         // the remembered COM name, "" = not stored
    };
    // The last two rows set the name against the position. Position 0 would give COM1, but the
    // listed name COM3 wins; COM9 is not listed, so position 1 decides and gives COM3.
    const Case cases[] = {
        {"", "", "COM1", "300"}, // first run
        {"1", "5", "COM3", "9600"},
        {"2", "11", "", "115200"}, // beyond the port list
        {"0", "12", "COM1", ""},   // beyond the rate list
        {"0", "-1", "COM1", ""},
        {"x", "y", "", ""}, // not a position
        // The name wins over the position; a name not listed leaves the position to decide.
        {"0", "5", "COM3", "9600", "COM3"},
        {"1", "5", "COM3", "9600", "COM9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.comPort + "/" + c.baudrate).toStdString());
        uitest::ClearSettings();
        // An empty string means the key is not written at all, which is a different case from
        // storing an empty value.
        if (!c.comPort.isEmpty())
            Store(QStringLiteral("ComPort"), c.comPort);
        if (!c.baudrate.isEmpty())
            Store(QStringLiteral("Baudrate"), c.baudrate);
        if (!c.name.isEmpty())
            Store(QStringLiteral("ComPortName"), c.name);
        Window();
        EXPECT_EQ(List("ComboPort")->count(), 2);
        EXPECT_EQ(List("ComboPort")->currentText(), c.port);
        EXPECT_EQ(List("Combt")->currentText(), c.rate);
        EXPECT_EQ(List("StopBit")->currentIndex(), 0);
        EXPECT_EQ(List("Parity")->currentIndex(), 0);
    }
    // Unusable stored positions are passed over silently; none of the cases raises a message.
    EXPECT_TRUE(boxes.shown().empty());
}

// A port that appears after the start is listed when the list next drops down; the chosen port
// stays chosen by its name, and one that went away is no longer offered.
TEST_F(MainWindowPortTest, ThePortListIsRefreshedEachTimeItDropsDown) {
    Port(1);
    Port(4);
    Window();
    QComboBox* list = List("ComboPort");
    list->setCurrentIndex(list->findText(QStringLiteral("COM4")));
    // COM2 sorts in before COM4 and moves it from position 1 to position 2. Keeping the selection
    // by position would now choose COM2.
    Port(2);
    // Opening the popup is what triggers the refresh; it is hidden at once because only the
    // refreshed entries matter.
    list->showPopup();
    list->hidePopup();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown, (QStringList{"COM1", "COM2", "COM4"}));
    EXPECT_EQ(list->currentText(), "COM4");

    // The device stays registered in the map and only leaves the allowed set, which is enough for
    // the list to drop it.
    uitest::AllowPorts({1, 2}); // COM4 is gone
    list->showPopup();
    list->hidePopup();
    EXPECT_EQ(list->count(), 2);
    // The selection becomes empty instead of moving to a neighbouring port the user did not
    // choose.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(boxes.shown().empty());
}

// A list tells assistive technologies its entry; what it chooses comes with it, as its frame's
// caption shows it on the screen.
TEST_F(MainWindowPortTest, EveryListSaysWhatItChooses) {
    Window();
    // The lists of the port section carry their section's caption in front of their own. That
    // keeps the port's rate list, Combt, distinct from bt, whose caption is just the rate.
    const std::pair<const char*, const char*> lists[] = {
        {"ComboPort", "通迅口 串口"},
        {"Combt", "通迅口 波特率"},
        {"StopBit", "通迅口 停止位"},
        {"Parity", "通迅口 校验"},
        {"CHx", "通道选择"},
        {"Array_type_CH1", "传感器类型设置"},
        {"bt", "波特率"},
        {"usart_stop", "停止位"},
        {"usart_PS", "校验"},
        {"CH_EN", "通道使能"},
    };
    for (const auto& [name, description] : lists) {
        // The interface is asserted before use because the query returns null for an object
        // without one, and the next line dereferences it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(List(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(description)) << name;
    }
}

TEST_F(MainWindowPortTest, NoPortFoundWarnsAndOpenDoesNothing) {
    Store(QStringLiteral("Baudrate"), QStringLiteral("5"));
    Window();
    // Loading with an empty port list raises exactly one box, before the user has pressed
    // anything.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("未发现串口!"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(List("ComboPort")->count(), 0);
    EXPECT_EQ(List("Combt")->currentText(), QStringLiteral("9600"))
        << "the rate is restored anyway";
    Press(*window, QStringLiteral("cmdOpenPort"));
    EXPECT_FALSE(window->comm()->PortOpen());
    // With no port to choose, Open stops before it stores the positions, so the key is still
    // missing afterwards.
    EXPECT_EQ(Stored(QStringLiteral("ComPort")), QStringLiteral("absent"));
}

// A Linux user outside the group of the only port finds no port; the message says which group
// to join, and so does the closed-port message after an Open that the permissions refused.
TEST_F(MainWindowPortTest, APortTheUserMayNotOpenAddsTheGroupHint) {
    testsupport::PtyPair& com3 = Port(3);
    // The device is inaccessible for as long as this object lives. Resetting it gives the access
    // back, which the second half of the test relies on.
    auto denied = std::make_unique<testsupport::DeniedDevice>(com3.slavePath());
    // Where the denial cannot be set up, the test is skipped with the reason, since the port would
    // open normally and the expectations below would fail.
    if (!denied->skipReason().isEmpty())
        GTEST_SKIP() << denied->skipReason().toStdString();
    const QString hint = platform::serialAccessHint(com3.slavePath());
    // Checked on its own so that the comparisons below cannot pass with a hint that leaves out the
    // group.
    ASSERT_TRUE(hint.contains(denied->group()));

    Window();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("未发现串口!\n\n") + hint);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(List("ComboPort")->count(), 0);

    // Allowed at load, refused at Open.
    denied.reset();
    // The old window and its recorded warning are removed, so that the next load is judged by its
    // own boxes only.
    window.reset();
    boxes.clear();
    Window();
    ASSERT_TRUE(boxes.shown().empty());
    // Access is withdrawn again only after the list has been filled, so COM3 is offered but can no
    // longer be opened.
    denied = std::make_unique<testsupport::DeniedDevice>(com3.slavePath());
    OpenAt(QStringLiteral("COM3"), QStringLiteral("9600"));
    EXPECT_FALSE(window->comm()->PortOpen());
    EXPECT_TRUE(boxes.shown().empty()) << "a refused Open says nothing";
    // The send on the closed port is what reports the refused open, with the group hint appended
    // to the usual message.
    Press(*window, QStringLiteral("Command25"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("串口未打开!\n\n") + hint);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Information);
}

TEST_F(MainWindowPortTest, OpenAndCloseSetTheEnabledStatesAndStoreThePositions) {
    Port(2);
    // COM10 comes after COM2 because the list is in numeric order; sorted as text it would come
    // first. The position stored below is therefore 1.
    testsupport::PtyPair& com10 = Port(10);
    Window();
    EXPECT_TRUE(Button("cmdOpenPort")->isEnabled());
    EXPECT_FALSE(Button("cmdClosePort")->isEnabled());

    OpenAt(QStringLiteral("COM10"), QStringLiteral("19200"));
    ASSERT_TRUE(window->comm()->PortOpen());
    EXPECT_EQ(Stored(QStringLiteral("ComPort")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("ComPortName")), QStringLiteral("COM10"));
    // 19200 is the seventh entry of the rate list, hence position 6.
    EXPECT_EQ(Stored(QStringLiteral("Baudrate")), QStringLiteral("6"));
    EXPECT_FALSE(List("ComboPort")->isEnabled());
    EXPECT_FALSE(Button("cmdOpenPort")->isEnabled());
    EXPECT_TRUE(Button("cmdClosePort")->isEnabled());
    for (const char* name : {"Combt", "StopBit", "Parity"})
        EXPECT_FALSE(List(name)->isEnabled()) << name;
    // The scan button is locked while the port is open and is released again by Close below.
    EXPECT_FALSE(Button("Command1")->isEnabled());

    // Port 10 is the device behind COM10.
    Text("Slaveaddr")->setText(QStringLiteral("1"));
    Press(*window, QStringLiteral("Command25"));
    // A Modbus RTU request: station 1, function 03, register 0x0020, one register, then the CRC
    // with its low byte first. Reading it on this master side shows that the window opened COM10
    // and not COM2.
    EXPECT_EQ(com10.read(8), Bytes({0x01, 0x03, 0x00, 0x20, 0x00, 0x01, 0x85, 0xC0}));

    Press(*window, QStringLiteral("cmdClosePort"));
    EXPECT_FALSE(window->comm()->PortOpen());
    EXPECT_TRUE(List("ComboPort")->isEnabled());
    EXPECT_TRUE(Button("cmdOpenPort")->isEnabled());
    EXPECT_FALSE(Button("cmdClosePort")->isEnabled());
    for (const char* name : {"Combt", "StopBit", "Parity"})
        EXPECT_TRUE(List(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("Command1")->isEnabled());
}

// A port of a device server whose server is down: listed (the listing does not connect), and
// the send after the failed open names the COM name, the address and the reason.
TEST_F(MainWindowPortTest, ANetworkPortThatCannotBeOpenedIsNamedWithItsAddressAndReason) {
    Port(1);
    // A free loopback port has no listener, so the connection is refused at once and the reason in
    // the message is predictable.
    const QString address =
        QStringLiteral("rfc2217://127.0.0.1:%1").arg(testsupport::freeLoopbackPort());
    {
        // The network address is written into the map file directly, in its COMn=target form.
        // Append mode keeps the entry that Port made for COM1.
        QFile map(platform::serialDeviceMapFile());
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write("COM9=" + address.toUtf8() + "\n");
    }
    // Entered by hand because Port was not used for it; this lets TearDown remove COM9 as well and
    // puts it in the allowed set.
    registered.push_back(9);
    uitest::AllowPorts({registered.begin(), registered.end()});
    Window();
    ASSERT_EQ(List("ComboPort")->findText(QStringLiteral("COM1")), 0);
    ASSERT_NE(List("ComboPort")->findText(QStringLiteral("COM9")), -1);
    OpenAt(QStringLiteral("COM9"), QStringLiteral("9600"));
    EXPECT_FALSE(window->comm()->PortOpen());
    Press(*window, QStringLiteral("Command25"));
    // A single box: the failed Open stayed silent and only the send reports it.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(
        boxes.shown()[0].text,
        QStringLiteral("串口未打开!\n\nCOM9 (%1): 连接被拒绝 (该端口上没有服务器)").arg(address));
}

TEST_F(MainWindowPortTest, RatesThePortClassCannotOpenLeaveThePortClosedButAreStored) {
    Port(1);
    Window();
    // The second value of each pair is the position of the rate in the list, as it is expected in
    // the settings.
    for (const auto& [rate, position] : {std::pair{"43000", "8"}, std::pair{"56000", "9"}}) {
        OpenAt(QStringLiteral("COM1"), QString::fromLatin1(rate));
        EXPECT_FALSE(window->comm()->PortOpen()) << rate;
        // After the failed open the controls stand as for a closed port, so the user can pick
        // another rate and try again.
        EXPECT_TRUE(Button("cmdOpenPort")->isEnabled());
        EXPECT_FALSE(Button("cmdClosePort")->isEnabled());
        EXPECT_TRUE(List("Combt")->isEnabled());
        // The positions are stored even though the port did not open, so the next start brings the
        // same choice back.
        EXPECT_EQ(Stored(QStringLiteral("Baudrate")), QString::fromLatin1(position));
        EXPECT_EQ(Stored(QStringLiteral("ComPort")), QStringLiteral("0"));
    }
    EXPECT_TRUE(boxes.shown().empty()) << "a refused open shows no message";
}

TEST_F(MainWindowPortTest, ClosedPortAndMissingChoicesSendNothing) {
    testsupport::PtyPair& com1 = Port(1);
    Window();
    // Taken before the first attempt and compared at the end, to show that neither refused command
    // logged a request.
    const QString monitorBefore = MonitorText(*window);

    Press(*window, QStringLiteral("Command25"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("串口未打开!"));
    EXPECT_EQ(boxes.shown()[0].title, thermocfg::kProgramTitle);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(window->PendingKind, 8) << "the command's effects stay";
    EXPECT_EQ(Text("NtcTemp")->text(), QString());

    OpenAt(QStringLiteral("COM1"), QStringLiteral("9600"));
    ASSERT_TRUE(window->comm()->PortOpen());
    boxes.clear();
    // Filled in advance, so that the single space found afterwards shows that the command blanked
    // its field before it noticed the missing channel.
    Text("CH1")->setText(QStringLiteral("12"));
    Press(*window, QStringLiteral("Command8")); // no channel chosen
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请先选择通道"));
    EXPECT_EQ(boxes.shown()[0].title, thermocfg::kProgramTitle);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(Text("CH1")->text(), QStringLiteral(" "));
    // As with the closed port, PendingKind keeps the refused command's value.
    EXPECT_EQ(window->PendingKind, 2);

    EXPECT_EQ(MonitorText(*window), monitorBefore);
    // Listens on the module's side for 200 ms, since an empty monitor alone would not prove that
    // no bytes were sent.
    EXPECT_TRUE(com1.readAvailable(200).isEmpty());
}

TEST_F(MainWindowPortTest, AnswerIsDecodedAfterTheTriggerAndEchoed) {
    testsupport::PtyPair& module = Port(1);
    Window();
    OpenAt(QStringLiteral("COM1"), QStringLiteral("9600"));
    ASSERT_TRUE(window->comm()->PortOpen());
    Text("Slaveaddr")->setText(QStringLiteral("1"));
    // Index 1 is the second channel; the request expected below reads register 0x0029 for it.
    List("CHx")->setCurrentIndex(1);

    // The answer trigger: each tick of Timer1 as the window's handler leaves it, with what the
    // decoding had shown by then.
    struct Tick {
        int interval;
        bool stillRunning;
        QString shown;
    };
    std::vector<Tick> ticks;
    auto* timer1 = Find<QTimer>(*window, QStringLiteral("Timer1"));
    // Qt calls slots in the order they were connected. The window bound its own handler earlier,
    // so this one runs after it and records the state it left behind.
    QObject::connect(timer1, &QTimer::timeout, window.get(), [&] {
        ticks.push_back({timer1->interval(), timer1->isActive(), Text("CH1")->text()});
    });

    Press(*window, QStringLiteral("Command8"));
    ASSERT_EQ(module.read(8), Bytes({0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2}));
    EXPECT_TRUE(MonitorText(*window).endsWith(QStringLiteral("发送: \n01 03 00 29 00 01 55 C2\n")));
    // The answer carries two data bytes, 0x00EB. That is 235, counted in tenths, so the field
    // shows 23.5.
    module.write(Bytes({0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B}));
    ASSERT_TRUE(uitest::WaitFor([&] { return Text("CH1")->text() == QStringLiteral("23.5"); }));
    EXPECT_TRUE(MonitorText(*window).endsWith(QStringLiteral("接收: \n01 03 02 00 EB F8 0B\n")));
    // One tick, 300 ms after the answer ended, that decoded it and did not come again.
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].interval, 300);
    EXPECT_FALSE(ticks[0].stillRunning);
    EXPECT_EQ(ticks[0].shown, QStringLiteral("23.5"));
    // Assistive technologies read the value and the monitor as shown.
    auto textOf = [&](const char* name) {
        // A missing interface gives an empty string, so the comparison fails with a message
        // instead of the test crashing.
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(name));
        return a && a->textInterface()
                   ? a->textInterface()->text(0, a->textInterface()->characterCount())
                   : QString();
    };
    EXPECT_EQ(textOf("CH1"), QStringLiteral("23.5"));
    EXPECT_EQ(textOf("txtMonitor"), MonitorText(*window));

    // A wrong CRC is dropped without a trace.
    module.write(Bytes({0x01, 0x03, 0x02, 0x00, 0xEC, 0xF8, 0x0B}));
    // Three times the trigger's 300 ms, enough for the tick to come and for an unwanted repeat to
    // show up.
    QTest::qWait(900);
    EXPECT_EQ(Text("CH1")->text(), QStringLiteral("23.5"));
    EXPECT_EQ(uitest::Count(MonitorText(*window), QStringLiteral("接收: ")), 1);
    // Arriving bytes start the trigger whether or not they are valid; the CRC is judged only when
    // the tick comes.
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].interval, 300);
    EXPECT_FALSE(ticks[1].stillRunning);

    // CLR leaves a single space, and the next entry follows it.
    Press(*window, QStringLiteral("Command23"));
    EXPECT_EQ(MonitorText(*window), QStringLiteral(" "));
    Press(*window, QStringLiteral("Command8"));
    EXPECT_TRUE(MonitorText(*window).startsWith(QStringLiteral(" 发送: \n01 03 00 29")));
}

TEST_F(MainWindowPortTest, AnswerWhileTheScanOwnsTheAnswersIsNeitherDecodedNorEchoed) {
    testsupport::PtyPair& module = Port(1);
    Window();
    OpenAt(QStringLiteral("COM1"), QStringLiteral("9600"));
    ASSERT_TRUE(window->comm()->PortOpen());
    // The value a running scan sets, put in by hand so that no scan traffic disturbs the test.
    window->PendingKind = -1;
    module.write(Bytes({0x01, 0x03, 0x02, 0x00, 0xEB, 0xF8, 0x0B}));
    // Waits for the complete seven-byte answer, so the pause that follows starts after the last
    // byte has arrived.
    ASSERT_TRUE(uitest::WaitFor([&] { return window->comm()->DataLen() == 7; }));
    // More than two trigger periods, so a trigger started by mistake would have fired by now.
    QTest::qWait(700);
    EXPECT_EQ(window->comm()->DataLen(), 7) << "the bytes stay with the port object";
    EXPECT_EQ(uitest::Count(MonitorText(*window), QStringLiteral("接收: ")), 0);
    EXPECT_FALSE(Find<QTimer>(*window, QStringLiteral("Timer1"))->isActive());
}

// Timer1 is shared by the window's answer trigger and the scan. While PendingKind is -1 the
// window's handler must neither stop the timer nor change its interval, otherwise the scan would
// stall or run at the wrong pace.
TEST_F(MainWindowPortTest, ScanOwnsTimer1WhicheverTickHandlerRunsLast) {
    Window();
    auto* timer1 = Find<QTimer>(*window, QStringLiteral("Timer1"));
    // Given values first, so that the blanks expected below can only come from the start of the
    // scan.
    Text("CH1")->setText(QStringLiteral("1"));
    Text("fhGPRSaddr")->setText(QStringLiteral("2"));
    Find<QPushButton>(*window, QStringLiteral("Command1"))->click();
    EXPECT_EQ(window->PendingKind, -1);
    EXPECT_FALSE(Button("Command1")->isEnabled());
    EXPECT_EQ(Text("CH1")->text(), QStringLiteral(" "));
    EXPECT_EQ(Text("just1")->text(), QStringLiteral(" "));
    EXPECT_EQ(Text("fhGPRSaddr")->text(), QStringLiteral(" "));
    EXPECT_EQ(List("bt")->currentIndex(), 0);
    ASSERT_NE(window->autoComm(), nullptr);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 300);

    // The scan's tick sets its next period and starts it; the window's own tick handler,
    // whether it runs before or after, leaves that standing.
    window->autoComm()->oTimer_Timer();
    ASSERT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 10);
    // Called directly to fix the order: here the window's handler runs after the scan's. The
    // interval of 10 ms must survive it.
    window->Timer1_Timer();
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 10);

    // And on the real timer, with both handlers bound, the scan runs to its end.
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).contains(QStringLiteral("检测完成!")); }));
    const QString monitor = MonitorText(*window);
    EXPECT_TRUE(monitor.contains(QStringLiteral(
        "开始检测: COM-1, 波特率 = 300\n完成检测: COM-1, 波特率 = 300, 通讯超时\n")));
    EXPECT_TRUE(
        monitor.contains(QStringLiteral("完成检测: COM-16, 波特率 = 300, 通讯超时\n检测完成!\n")));
    // With no port present the scan tries each of the 16 numbers once, at 300 only, and goes on to
    // the next without trying the other rates.
    EXPECT_EQ(uitest::Count(monitor, QStringLiteral("开始检测")), 16);
    EXPECT_TRUE(Button("Command1")->isEnabled());
    // The scan object is released by deferred deletion. Delivering those events here makes the
    // deletion happen before the null check instead of at some later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->autoComm(), nullptr);
}

TEST_F(MainWindowPortTest, ClosingTheWindowDuringAScanReleasesEverything) {
    Port(4);
    Window();
    Find<QPushButton>(*window, QStringLiteral("Command1"))->click();
    // The scan first passes COM1 to COM3, which do not exist; waiting for the open port makes sure
    // the window is destroyed while COM4 is in use.
    ASSERT_TRUE(uitest::WaitFor([&] { return window->comm()->PortOpen(); }));
    window.reset(); // unload with the port open and the scan under way
    // Runs the event loop for a moment, so that a timer or queued event left over from the scan
    // would fire now, with the window already gone.
    QTest::qWait(100);
    // The port was closed: another opener gets it.
    auto again = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
    // This window is local and never shown; it is destroyed before TearDown unregisters the port.
    again->Load();
    EXPECT_EQ(
        Find<QComboBox>(*again, QStringLiteral("ComboPort"))->findText(QStringLiteral("COM4")), 0);
}

} // namespace
