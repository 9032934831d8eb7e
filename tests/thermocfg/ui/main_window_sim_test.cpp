// The configuration tool end to end against the simulated module on a real pseudo-terminal:
// every read lands in its field after the answer trigger, every write reads back, the monitor
// echoes both, the reset and restart carry their guard values, and the scan finds the module.

#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "tests/thermocfg/ui/support/allowed_ports_library.h"
#include "tests/thermocfg/ui/support/sim_process.h"
#include "tests/thermocfg/ui/support/ui_test_support.h"
#include "thermocfg/ui/frm_main.h"
#include "thermocfg/ui/io_indicator.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using thermocfg::frmMain;
using uitest::Find;
using uitest::MonitorText;

namespace {

// The colours an indicator takes: red for an input that is on, black for one that is off.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Tests the whole text, not a part of it. The group around the pattern keeps an alternation such
// as "a|b" inside both anchors, and the UTF-8 conversion lets patterns contain the Chinese monitor
// texts.
bool Matches(const QString& text, const char* pattern) {
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(pattern)))
        .match(text)
        .hasMatch();
}

// Fixture that runs the simulator as a separate process and drives the form against it. Start
// launches the simulator, loads the window and opens the port; Exchange then performs one request
// and answer. The accessors are public because the functions in the case tables reach them through
// a plain MainWindowSimTest reference, which protected members would not allow from a derived test
// class.
class MainWindowSimTest : public testing::Test {
public:
    QLineEdit* Text(const char* name) {
        return Find<QLineEdit>(*window, QString::fromLatin1(name));
    }
    QComboBox* List(const char* name) {
        return Find<QComboBox>(*window, QString::fromLatin1(name));
    }
    // Indicators are numbered from 1, as in IOIN1, unlike the channel indexes, which start at 0.
    QColor Lamp(int n) {
        return Find<thermocfg::IoIndicator>(*window, QStringLiteral("IOIN%1").arg(n))->colour();
    }
    // What assistive technologies read of an indicator besides its name.
    QString Heard(int n) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(
            Find<thermocfg::IoIndicator>(*window, QStringLiteral("IOIN%1").arg(n)));
        // Without an interface the result is empty, which matches none of the expected
        // descriptions.
        return a ? a->text(QAccessible::Description) : QString();
    }

protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running. TearDown still runs, with both
        // pointers empty.
        if (uitest::SimProgram().isEmpty())
            GTEST_SKIP() << "tq4802-sim was not built";
        uitest::ClearSettings();
    }
    // The window closes its end of the port before the simulator process goes away.
    void TearDown() override {
        window.reset();
        sim.reset();
    }

    // Takes the options by value because the seed is appended to them; the fixed seed is the same
    // for every test. A failed ASSERT in here leaves only this function and not the test that
    // called it. With open set to false the rate is not used and the port is left for the scan to
    // find.
    void Start(QStringList options, const QString& rate = QStringLiteral("9600"),
               bool open = true) {
        sim = std::make_unique<uitest::SimProcess>(options << QStringLiteral("--seed")
                                                           << QStringLiteral("7"));
        ASSERT_TRUE(sim->ok());
        // Only the simulator's COM number is allowed, so other ports of the machine can neither
        // appear in the list nor be scanned.
        uitest::AllowPorts({sim->comNumber()});
        window = std::make_unique<frmMain>(uitest::AllowedPortsLibrary());
        window->show();
        window->Load();
        ASSERT_GE(List("ComboPort")->findText(sim->comName()), 0);
        if (!open)
            return;
        List("ComboPort")->setCurrentIndex(List("ComboPort")->findText(sim->comName()));
        List("Combt")->setCurrentIndex(List("Combt")->findText(rate));
        uitest::Press(*window, QStringLiteral("cmdOpenPort"));
        ASSERT_TRUE(window->comm()->PortOpen());
        // Requests go to station 1, which is also the first byte that the patterns in Exchange
        // demand.
        Text("Slaveaddr")->setText(QStringLiteral("1"));
    }

    // Presses a command button and waits until the module's answer has been decoded and
    // echoed; the request and the answer must both show in the monitor.
    void Exchange(const char* button) {
        // The monitor is only appended to during an exchange, so its length before the press marks
        // where the new text begins.
        const QString before = MonitorText(*window);
        const int answers = uitest::Count(before, QStringLiteral("接收: "));
        uitest::Press(*window, QString::fromLatin1(button));
        // Read directly after the press: the request is logged at once, while the answer can only
        // follow after the trigger delay. This part therefore holds the request alone.
        const QString sent = MonitorText(*window).mid(before.size());
        // The function codes allowed are 03 for reading, 06 for writing one register and 10, in
        // hex, for writing several.
        EXPECT_TRUE(Matches(sent, "发送: \\n01 (03|06|10)( [0-9A-F]{2})+\\n"))
            << sent.toStdString();
        // Counts the entries instead of looking for the word, since answers from earlier exchanges
        // are still in the monitor.
        ASSERT_TRUE(uitest::WaitFor([&] {
            return uitest::Count(MonitorText(*window), QStringLiteral("接收: ")) == answers + 1;
        })) << button
            << ": no answer";
        // Skips the old text and the request, which leaves just the answer and, after a refusal,
        // its explanation.
        const QString echoed = MonitorText(*window).mid(before.size() + sent.size());
        // A refusal adds its meaning after the echo.
        EXPECT_TRUE(Matches(echoed, "接收: \\n01( [0-9A-F]{2})+\\n(模块拒绝：[^\\n]+\\n)?"))
            << echoed.toStdString();
    }

    platform::MessageBoxRecorder boxes;
    // Declared before the window, so that the window is also destroyed first when the members go.
    std::unique_ptr<uitest::SimProcess> sim;
    std::unique_ptr<frmMain> window;
};

// One row of the read test: the button to press, the zero-based channel to choose first, and a
// check of the field afterwards.
struct ReadCase {
    const char* button;
    int channel; // -1: the command takes no channel
    std::function<bool(MainWindowSimTest&)> shown;
};

TEST_F(MainWindowSimTest, EveryReadFillsItsField) {
    // The value 5 is binary 101, which turns on inputs 1 and 3 and explains the lamp colours
    // expected below. With the second option the second channel answers as a broken sensor.
    Start({QStringLiteral("--inputs"), QStringLiteral("5"), QStringLiteral("--broken"),
           QStringLiteral("2")});
    // Measured values vary, so only their form is checked: an optional minus, digits and at most
    // one decimal, as in 23.5 or -4.
    const char* tenths = "-?\\d+(\\.\\d)?";
    // Builds a check for one field. The pointers are captured by value and point to string
    // literals, so they stay valid after the factory has returned.
    auto text = [](const char* field, const char* pattern) {
        return [=](MainWindowSimTest& t) { return Matches(t.Text(field)->text(), pattern); };
    };
    auto list = [](const char* field, const char* item) {
        return [=](MainWindowSimTest& t) {
            return t.List(field)->currentText() == QString::fromUtf8(item);
        };
    };
    // The exact values in this table, such as 1000, 3950 or 9600, are what the simulator holds
    // before anything has been written to it.
    const ReadCase reads[] = {
        {"Command8", 0, text("CH1", tenths)},
        {"Command8", 1, text("CH1", "错误")}, // a broken sensor
        {"Command11", 0, text("resistance", "\\d+")},
        {"Command25", -1, text("NtcTemp", tenths)},
        {"Command58", -1, text("random_ID", "\\d+")},
        {"Command2", 2, text("just1", "0")},
        {"Command9", 3, text("Array_Rp", "1000")},
        {"B_read", 0, text("Array_Bx", "3950")},
        {"Command20", -1, text("fhGPRSaddr", "1")},
        {"Command7", -1, list("bt", "9600")},
        {"Command27", 1, list("Array_type_CH1", "PT100")},
        {"Command15", 2, list("CH_EN", "开启")},
        {"Command65", -1, list("usart_stop", "1.0")},
        {"Command57", -1, list("usart_PS", "NONE")},
        {"Command18", -1,
         [](MainWindowSimTest& t) {
             // Colour and spoken description are checked together, so that a lamp cannot change on
             // the screen while assistive technologies still hear the old state.
             return t.Lamp(1) == kRed && t.Lamp(2) == kBlack && t.Lamp(3) == kRed &&
                    t.Lamp(4) == kBlack && t.Heard(1) == QStringLiteral("数字量输入 1：有效") &&
                    t.Heard(2) == QStringLiteral("数字量输入 2：无效");
         }},
    };
    // An indicator has a third state before the first read, distinct from an input that was read
    // as off.
    EXPECT_EQ(Heard(4), QStringLiteral("数字量输入 4：无数据")) << "nothing read yet";
    for (const ReadCase& r : reads) {
        SCOPED_TRACE(std::string(r.button) + " CH" + std::to_string(r.channel + 1));
        // Commands that take no channel leave the list where the previous row put it.
        if (r.channel >= 0)
            List("CHx")->setCurrentIndex(r.channel);
        Exchange(r.button);
        EXPECT_TRUE(r.shown(*this));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// One row of the write test. The value is filled in and written, then for each read-back the field
// is overwritten and read again, so that only the module can have supplied the value shown.
struct WriteCase {
    const char* write;
    std::function<void(MainWindowSimTest&)> fill;
    std::vector<std::pair<int, const char*>> readBack; // (channel, read button)
    std::function<void(MainWindowSimTest&)> blank;     // puts something else in the field
    std::function<bool(MainWindowSimTest&)> shown;
};

TEST_F(MainWindowSimTest, EveryWriteReadsBack) {
    Start({});
    auto setText = [](const char* field, const char* value) {
        return [=](MainWindowSimTest& t) { t.Text(field)->setText(QString::fromUtf8(value)); };
    };
    auto setList = [](const char* field, int index) {
        return [=](MainWindowSimTest& t) { t.List(field)->setCurrentIndex(index); };
    };
    auto text = [](const char* field, const char* value) {
        return
            [=](MainWindowSimTest& t) { return t.Text(field)->text() == QString::fromUtf8(value); };
    };
    auto item = [](const char* field, const char* value) {
        return [=](MainWindowSimTest& t) {
            return t.List(field)->currentText() == QString::fromUtf8(value);
        };
    };
    // The four channels without a read button; the lambda below fills the button in.
    const std::vector<std::pair<int, const char*>> all{
        {0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}};
    // Works on a copy, so the shared list keeps its null buttons for the next row.
    auto each = [&](const char* read) {
        auto v = all;
        for (auto& p : v)
            p.second = read;
        return v;
    };
    // The rows run in order against one simulator, so later ones overwrite earlier ones: channel 1
    // is set to NTC and afterwards to K with the rest. The commands that write to the whole module
    // are read back on four channels, because a write that reached just the selected one would
    // otherwise go unnoticed. The station row is last, and its read-back still uses station 1.
    const WriteCase writes[] = {
        {"Command3",
         setText("just1", "1.2"),
         {{1, "Command2"}},
         setText("just1", "9"),
         text("just1", "1.2")},
        {"Command10",
         setText("Array_Rp", "1234"),
         {{2, "Command9"}},
         setText("Array_Rp", "1"),
         text("Array_Rp", "1234")},
        {"B_set",
         setText("Array_Bx", "3380"),
         {{3, "B_read"}},
         setText("Array_Bx", "1"),
         text("Array_Bx", "3380")},
        {"Command26",
         setList("Array_type_CH1", 12),
         {{0, "Command27"}},
         setList("Array_type_CH1", 0),
         item("Array_type_CH1", "NTC")},
        {"Command16",
         setList("CH_EN", 0),
         {{1, "Command15"}},
         setList("CH_EN", 1),
         item("CH_EN", "关闭")},
        {"Command12", setList("Array_type_CH1", 2), each("Command27"), setList("Array_type_CH1", 0),
         item("Array_type_CH1", "K")},
        {"Command17", setList("CH_EN", 0), each("Command15"), setList("CH_EN", 1),
         item("CH_EN", "关闭")},
        {"Command13", setText("Array_Rp", "2000"), each("Command9"), setText("Array_Rp", "1"),
         text("Array_Rp", "2000")},
        {"Command14", setText("Array_Bx", "4100"), each("B_read"), setText("Array_Bx", "1"),
         text("Array_Bx", "4100")},
        // The line settings and the station are stored at once and act after a restart.
        {"Command6", setList("bt", 6), {{-1, "Command7"}}, setList("bt", 0), item("bt", "19200")},
        {"Command64",
         setList("usart_stop", 2),
         {{-1, "Command65"}},
         setList("usart_stop", 0),
         item("usart_stop", "2.0")},
        {"Command60",
         setList("usart_PS", 2),
         {{-1, "Command57"}},
         setList("usart_PS", 0),
         item("usart_PS", "EVEN")},
        {"Command21",
         setText("fhGPRSaddr", "7"),
         {{-1, "Command20"}},
         setText("fhGPRSaddr", "1"),
         text("fhGPRSaddr", "7")},
    };
    for (const WriteCase& w : writes) {
        SCOPED_TRACE(w.write);
        // The write goes to the channel that is read back first. A row without a channel has -1
        // there, and index 0 is chosen to keep the selection valid.
        List("CHx")->setCurrentIndex(w.readBack.front().first < 0 ? 0 : w.readBack.front().first);
        w.fill(*this);
        Exchange(w.write);
        // A write leaves no read pending, so its echo appears in the monitor without being decoded
        // into a field.
        EXPECT_EQ(window->PendingKind, 0);
        for (const auto& [channel, read] : w.readBack) {
            SCOPED_TRACE(std::string(read) + " CH" + std::to_string(channel + 1));
            if (channel >= 0)
                List("CHx")->setCurrentIndex(channel);
            // Without this the field would still hold the typed value, and the check would pass
            // even if the read did nothing.
            w.blank(*this);
            Exchange(read);
            EXPECT_TRUE(w.shown(*this));
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The guard values as the module comes: 0x55AA and 0xA55A, unless the tool's settings file and
// the module (the simulator's options) both say otherwise.
TEST_F(MainWindowSimTest, RestartAndResetCarryTheirGuardValues) {
    // Null settings mean that neither the tool nor the simulator is told anything, so both use
    // their built-in values.
    const struct {
        const char* restartSetting;
        const char* resetSetting;
        const char* restartFrame;
        const char* resetEcho;
    } cases[] = {
        {nullptr, nullptr, "01 06 00 25 55 AA", "01 06 01 09 A5 5A"},
        {"0x0102", "772", "01 06 00 25 01 02", "01 06 01 09 03 04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restartFrame);
        // The previous round is taken down completely before the settings are cleared, and the new
        // settings are written before Start, so the new window and simulator begin with matching
        // values.
        window.reset();
        sim.reset();
        boxes.clear();
        uitest::ClearSettings();
        QStringList options;
        if (c.restartSetting) {
            // The two values use different notations on purpose: 0x0102 is hex and 772 is decimal
            // for 0x0304. Both the tool and the simulator have to read them alike, giving the
            // bytes 01 02 and 03 04.
            platform::saveSetting("thermocfg", "Module", "RestartGuard", c.restartSetting);
            platform::saveSetting("thermocfg", "Module", "ResetGuard", c.resetSetting);
            options << QStringLiteral("--restart-guard") << QString::fromLatin1(c.restartSetting)
                    << QStringLiteral("--reset-guard") << QString::fromLatin1(c.resetSetting);
        }
        Start(options);
        Exchange("Command59");
        // The restart is checked on the request sent, with its register 0x0025 and the guard
        // value; the CRC that follows is not compared.
        EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("发送: \n") +
                                                  QString::fromLatin1(c.restartFrame)));
        EXPECT_EQ(window->PendingKind, 0);
        // Within two seconds of the restart the module takes the reset and echoes it.
        Exchange("Command83");
        // A module confirms a single register write by repeating it, so finding register 0x0109
        // with the guard value in the answer shows that it was accepted.
        EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("接收: \n") +
                                                  QString::fromLatin1(c.resetEcho)));
        EXPECT_EQ(window->PendingKind, 7);
        // The restart itself shows no box; the only one comes from the confirmed reset.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("复位成功"));
        EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::None);
    }
}

TEST_F(MainWindowSimTest, ResetRefusedByTheModuleShowsNoConfirmation) {
    // Only the simulator gets the different guard value. The tool still sends its default, 0xA55A,
    // and the module has to refuse it.
    Start({QStringLiteral("--reset-guard"), QStringLiteral("0x1234")});
    Exchange("Command83"); // an exception answer: echoed, not confirmed
    // In a Modbus exception answer the function code has its top bit set, so a refused 06 comes
    // back as 86.
    EXPECT_TRUE(MonitorText(*window).contains(QStringLiteral("接收: \n01 86 ")));
    EXPECT_TRUE(MonitorText(*window).endsWith(QStringLiteral("\n模块拒绝：非法数据值\n")));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowSimTest, ScanFindsTheModuleOnItsPortAndRate) {
    // The port is fixed at COM5 and the module listens at 19200, so the scan has to get past four
    // absent ports and several wrong rates first.
    Start({QStringLiteral("--com"), QStringLiteral("5"), QStringLiteral("--rate"),
           QStringLiteral("19200")},
          QString(), false);
    // Nothing is selected beforehand and the rate is the first one, so the selection checked at
    // the end can only have been made by the scan.
    List("ComboPort")->setCurrentIndex(-1);
    List("Combt")->setCurrentIndex(0);
    Find<QPushButton>(*window, QStringLiteral("Command1"))->click();
    // Allows up to a minute, because each wrong rate on COM5 has to run into its timeout.
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return MonitorText(*window).contains(QStringLiteral("检测完成!")); }, 60000));
    const QString monitor = MonitorText(*window);
    // Ports that cannot be opened are given up after the first rate, which is why only 300 appears
    // for them.
    for (int port = 1; port <= 4; ++port)
        EXPECT_TRUE(monitor.contains(
            QStringLiteral(
                "开始检测: COM-%1, 波特率 = 300\n完成检测: COM-%1, 波特率 = 300, 通讯超时\n")
                .arg(port)))
            << port;
    EXPECT_TRUE(monitor.contains(QStringLiteral(
        "完成检测: COM-5, 波特率 = 9600, 通讯超时\n开始检测: COM-5, 波特率 = 19200\n")));
    // The length byte 0A announces ten data bytes; with the two CRC bytes that makes the twelve
    // counted in the pattern. The text must end right after this find, so nothing is scanned
    // behind it.
    EXPECT_TRUE(Matches(monitor.mid(monitor.indexOf(QStringLiteral("收到: "))),
                        "收到: \\n    01 03 0A( [0-9A-F]{2}){12}\\n完成检测: COM-5, 波特率 = "
                        "19200, 通讯正常\\n检测完成!\\n"))
        << monitor.toStdString();
    // One attempt each for COM1 to COM4, then seven on COM5, from 300 at position 0 up to 19200 at
    // position 6.
    EXPECT_EQ(uitest::Count(monitor, QStringLiteral("开始检测")), 4 + 7);
    EXPECT_EQ(List("ComboPort")->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(List("Combt")->currentText(), QStringLiteral("19200"));
    EXPECT_FALSE(window->comm()->PortOpen()) << "the scan leaves the port closed";
    EXPECT_TRUE(Find<QPushButton>(*window, QStringLiteral("Command1"))->isEnabled());

    // The user only has to press Open.
    uitest::Press(*window, QStringLiteral("cmdOpenPort"));
    ASSERT_TRUE(window->comm()->PortOpen());
    Text("Slaveaddr")->setText(QStringLiteral("1"));
    // A complete exchange proves that the port and rate left in the lists are the ones the module
    // really answers on.
    Exchange("Command20");
    EXPECT_EQ(Text("fhGPRSaddr")->text(), QStringLiteral("1"));
}

} // namespace
