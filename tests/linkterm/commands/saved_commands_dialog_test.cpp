// "常用命令" on the real main dialog: a command goes out on the channel the user picks, through
// that channel's sender, counter and refusals; the list is kept and carried in a plain file.

#include "tests/linkterm/net/net_fixture.h"

#include "linkterm/channels/byte_counter.h"
#include "linkterm/commands/saved_commands_dialog.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/send_tools_menu.h"
#include "platform/file_dialog.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "tests/support/fixtures/menu_item.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace nettest {
namespace {

using namespace linkterm;

// The tests refer to these by row. Row 0 is six bytes that grow to eight with the CRC, row 1 is
// text with a line break, and row 2 holds "0G", which is no hexadecimal pair and must be refused.
const std::vector<SavedCommand> kCommands = {
    {"读CH1", "01 03 00 28 00 01", true, SendChecksum::ModbusCrc16},
    {"AT", "AT\n", false, SendChecksum::None},
    {"坏", "01 0G", true, SendChecksum::None},
};

struct SavedCommandsTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    platform::FileDialogRecorder files;
    testsupport::PtyPair pty;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        // Discovery finds nothing and the old device map is removed, so the ports of the machine
        // running the test play no part and the pseudo-terminal can be registered as number 3.
        platform::setSerialDiscoveryForTesting(
            [] { return std::vector<platform::DiscoveredSerialPort>{}; });
        QFile::remove(platform::serialDeviceMapFile());
        ASSERT_EQ(platform::registerSerialDevice(pty.slavePath(), 3), 3);
        platform::setAdapterListingForTesting([] {
            return std::optional<std::vector<platform::NetworkAdapter>>(
                {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}}});
        });
        start();
        // The list is set after start() because starting loads whatever the settings hold,
        // possibly from an earlier test.
        SetSavedCommands(kCommands);
        ResetSerialCounters();
        ResetNetCounters();
    }
    void TearDown() override {
        // stop() comes first, so the channels are closed before socket events end and the real
        // adapter and port lookups return.
        stop();
        platform::shutdownSocketEvents();
        platform::setAdapterListingForTesting({});
        platform::setSerialDiscoveryForTesting({});
    }
    // Kept apart from SetUp so that a test can restart the program within one run; it leaves the
    // saved list to what the settings hold.
    void start() {
        ClearDispatch();
        RegisterShellCommands();
        RegisterSerialChannel();
        RegisterNetworkChannel();
        RegisterSavedCommands();
        dialog = CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
    }
    // Each sender ends before the port or connection it writes to is closed. The dialog goes after
    // them, and with it its child windows, so a pointer from openCommands() must not be used past
    // this point.
    void stop() {
        ShutdownSerialSender();
        ShutdownNetSender();
        CloseSerialPort();
        CloseNetwork();
        dialog.reset();
        ClearDispatch();
    }
    // The user opens "常用命令" from the menu.
    QDialog* openCommands() {
        testsupport::chooseMenuItem(*dialog, kSavedCommandsMenuItem);
        return dialog->findChild<QDialog*>(QStringLiteral("savedCommands"));
    }
    QTableWidget* table(QDialog* commands) {
        return commands->findChild<QTableWidget*>(QStringLiteral("commandTable"));
    }
    // The button is named by its object name, which must exist in the dialog: findChild gives null
    // for an unknown name, and the result is used at once.
    void press(QDialog* commands, const char* button) {
        commands->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
};

TEST_F(SavedCommandsTest, EnterSendsTheSelectedCommandOnTheOpenPort) {
    static_cast<QAbstractButton*>(Control(1009))->click();
    ASSERT_TRUE(SerialPortIsOpen());
    QDialog* commands = openCommands();
    ASSERT_TRUE(commands);
    EXPECT_FALSE(commands->isModal());
    EXPECT_EQ(table(commands)->rowCount(), 3);
    EXPECT_EQ(table(commands)->item(0, 0)->text(), "读CH1");

    table(commands)->selectRow(0);
    table(commands)->setFocus();
    QTest::keyClick(table(commands), Qt::Key_Return);
    EXPECT_EQ(pty.read(8, 5000).toHex(' '), "01 03 00 28 00 01 04 02");
    // The bytes can be read at the far end before the sender has finished its own bookkeeping, so
    // the count is awaited rather than compared at once.
    EXPECT_TRUE(waitFor([] { return !SerialSending() && SerialSentCount().value() == 8; }));

    // A double click sends too; a text command's line break goes out as CR LF.
    const QRect cell = table(commands)->visualItemRect(table(commands)->item(1, 1));
    // The press and release on the same cell come first because an item view accepts a double
    // click on the cell that was last pressed.
    QTest::mousePress(table(commands)->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(table(commands)->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table(commands)->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(pty.read(4, 5000), "AT\r\n");
    // The three characters of "AT\n" leave as four bytes, so the count goes from 8 to 12.
    EXPECT_TRUE(waitFor([] { return SerialSentCount().value() == 12; }));
    EXPECT_TRUE(boxes.texts().empty());

    // Hexadecimal text that does not parse is refused and sends nothing.
    EXPECT_FALSE(SendSavedCommand(2, CommandChannel::Serial));
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"16进制数据格式错误，无法发送数据"});
    EXPECT_EQ(boxes.shown()[0].title, "警告");
    // Waits a moment for stray output, since a refused command that still sent something would
    // show up only here.
    EXPECT_EQ(pty.readAvailable(50), QByteArray());
}

TEST_F(SavedCommandsTest, AClosedChannelRefusesAsTheSendButtonDoes) {
    EXPECT_FALSE(SendSavedCommand(0, CommandChannel::Serial));
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"串口未打开，无法发送数据"});

    // The network send tests its connection itself, as "发送" does.
    EXPECT_TRUE(SendSavedCommand(0, CommandChannel::Network));
    // The call above has already returned true when the refusal appears, so the box is awaited. It
    // is the second one, after the serial refusal.
    EXPECT_TRUE(waitFor([&] { return boxes.texts().size() == 2; }));
    EXPECT_EQ(boxes.texts()[1], "无客户端接入，无法发送数据"); // TCP Server, no client
    EXPECT_EQ(NetSentCount().value(), 0u);
}

TEST_F(SavedCommandsTest, TheNetworkChoiceSendsADatagramToTheTarget) {
    UdpPeer peer;
    SetListSelection(kProtocolList, kUdp);
    // The selection change is passed to the dialog procedure by hand, as it would arrive when a
    // user picks UDP.
    MainDialogProc(kProtocolList, kCbnSelChange);
    // Port 0 lets the system choose a free local port, so the test cannot collide with one in use.
    SetControlText(kLocalPortEdit, QStringLiteral("0"));
    SetControlText(kTargetIp, QStringLiteral("127.0.0.1"));
    SetControlText(kTargetPortEdit, QString::number(peer.port));
    static_cast<QAbstractButton*>(Control(kNetOpenButton))->click();
    ASSERT_TRUE(NetIsActive());

    QDialog* commands = openCommands();
    commands->findChild<QRadioButton*>(QStringLiteral("toNetwork"))->click();
    table(commands)->selectRow(0);
    press(commands, "send");
    const std::vector<QByteArray> got = peer.receive(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].toHex(' '), "01 03 00 28 00 01 04 02");
    EXPECT_TRUE(waitFor([] { return NetSentCount().value() == 8; }));
}

TEST_F(SavedCommandsTest, TheListIsEditedKeptAcrossARestartExportedAndImported) {
    QDialog* commands = openCommands();
    table(commands)->selectRow(2);
    press(commands, "remove");
    table(commands)->selectRow(1);
    // With the third command gone the rows are 读CH1 and AT; moving row 1 up puts AT first, and the
    // edit below then renames it.
    press(commands, "up");
    table(commands)->item(0, 0)->setText("AT命令"); // an edit in place
    const std::vector<SavedCommand> edited = {{"AT命令", "AT\n", false, SendChecksum::None},
                                              kCommands[0]};
    EXPECT_EQ(SavedCommands(), edited);

    // linkterm.ini has them, and a restart loads them from there.
    EXPECT_EQ(LoadCommands([](const QString& key) {
                  // Reads the stored settings directly and before stop(), which shows that edits
                  // are written as they happen and not just at shutdown.
                  return platform::loadSetting(QStringLiteral("linkterm"),
                                               QStringLiteral("Commands"), key);
              }),
              edited);
    stop();
    start();
    EXPECT_EQ(SavedCommands(), edited);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("commands.txt"));
    // The scripted answers are used in order: the export takes the first path and the import the
    // second.
    files.script({path, path});
    commands = openCommands();
    press(commands, "export");
    // One different command replaces the list before the import, so the result tells adding from
    // replacing: 1 kept and 2 imported make 3, with the kept one in front.
    SetSavedCommands({kCommands[2]});
    press(commands, "import");
    EXPECT_EQ(SavedCommands(), (std::vector<SavedCommand>{kCommands[2], edited[0], edited[1]}));
    EXPECT_EQ(table(commands)->rowCount(), 3);

    // A file that cannot be read says so and changes nothing.
    files.script({folder.filePath(QStringLiteral("missing.txt"))});
    press(commands, "import");
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"文件打开失败！"});
    EXPECT_EQ(SavedCommands().size(), 3u);
}

// A screen reader reads each cell, the checksum chosen in the box over a cell included.
TEST_F(SavedCommandsTest, EveryCellReadsItsValueAsTheChoiceBoxChanges) {
    QTableWidget* list = table(openCommands());
    QAccessibleTableInterface* cells =
        QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Collects the accessible name of every column in a row, the text a screen reader would speak.
    auto reads = [cells](int row) {
        QStringList out;
        for (int column = 0; column < cells->columnCount(); ++column)
            out << cells->cellAt(row, column)->text(QAccessible::Name);
        return out;
    };
    EXPECT_EQ(reads(0), (QStringList{"读CH1", "01 03 00 28 00 01", "16进制", "Modbus CRC-16"}));
    EXPECT_EQ(reads(1), (QStringList{"AT", "AT\n", "文本", "无"}));

    auto* box = qobject_cast<QComboBox*>(list->cellWidget(1, 3));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down); // the user picks the next checksum
    // One step down from no checksum selects the CRC; both the stored command and the spoken name
    // must follow.
    EXPECT_EQ(SavedCommands()[1].checksum, SendChecksum::ModbusCrc16);
    EXPECT_EQ(reads(1).back(), "Modbus CRC-16");
}

} // namespace
} // namespace nettest
