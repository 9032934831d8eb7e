// What the terminal keeps in linkterm.ini between runs, through the real dialog: every setting
// survives a restart, a damaged file starts from the defaults and is left alone, and
// "恢复默认设置" returns to the starting choices.

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/file_commands.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/channels/receive_view_options.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/send_framing.h"
#include "linkterm/datapath/text_encoding.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/net/net_commands.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/serial/serial_line_control.h"
#include "linkterm/settings/remembered_settings.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/receive_view_menu.h"
#include "linkterm/shell/send_tools_menu.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"
#include "platform/network_adapters.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "platform/socket_events.h"
#include "tests/support/fixtures/menu_item.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace linkterm;

// The helpers below reach the settings file directly by this path, so a test can prepare or
// inspect it without going through the window.
QString iniPath() {
    return platform::settingsFolder() + QStringLiteral("/linkterm.ini");
}

// A file that cannot be opened reads as empty bytes, so a caller cannot tell a missing file from
// an empty one.
QByteArray iniBytes() {
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, including the text encoding that SetUp saved. Call it before start(),
// while no window is open, as the close steps of an open window may write the file too. A failed
// open ends only this helper; the calling test records the failure and goes on.
void writeIni(const QByteArray& bytes) {
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// SetUp prepares the surroundings but opens no window, so a test can put its own settings file in
// place before it calls start(). The dialog is declared after the pseudo-terminals and is
// therefore destroyed before them.
struct RememberedSettingsTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    testsupport::PtyPair com3;
    testsupport::PtyPair com4;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        ASSERT_TRUE(com3.ok() && com4.ok());
        // With discovery answering an empty list, the serial ports of the machine running the test
        // stay out of the port list.
        platform::setSerialDiscoveryForTesting(
            [] { return std::vector<platform::DiscoveredSerialPort>{}; });
        // The old device map goes first, because the two registrations below must get exactly the
        // numbers 3 and 4 that the tests use as COM3 and COM4.
        QFile::remove(platform::serialDeviceMapFile());
        ASSERT_EQ(platform::registerSerialDevice(com3.slavePath(), 3), 3);
        ASSERT_EQ(platform::registerSerialDevice(com4.slavePath(), 4), 4);
        // Two fixed adapters make the list the same on every machine; the second one appears as
        // "2.second".
        platform::setAdapterListingForTesting([] {
            return std::optional<std::vector<platform::NetworkAdapter>>(
                {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), {}},
                 {QStringLiteral("second"), QStringLiteral("127.0.0.2"), {}}});
        });
        // The removal must come before the save below, or it would delete the encoding again. The
        // encoding is fixed because the tests compare the exact bytes that non-ASCII text turns
        // into.
        QFile::remove(iniPath());
        platform::saveSetting(QStringLiteral("linkterm"), QStringLiteral("Terminal"),
                              QStringLiteral("TextEncoding"), encodingName(TextEncoding::Utf8));
    }
    // The window closes first, while the sockets and the replaced listings it may use are still in
    // place. If the test has already called stop(), that call does nothing.
    void TearDown() override {
        stop();
        platform::shutdownSocketEvents();
        platform::setAdapterListingForTesting({});
        platform::setSerialDiscoveryForTesting({});
    }

    // A start of the program's window, with the parts the settings reach.
    void start() {
        // Zero marks and dispatch entries are kept outside the dialog and would outlive it within
        // one process. Clearing them here, before anything registers, lets each start begin as a
        // new process would.
        ClearZeroMarks(*ZeroMarksOf(1006));
        ClearZeroMarks(*ZeroMarksOf(1019));
        ClearDispatch();
        RegisterShellCommands();
        RegisterSerialChannel();
        RegisterNetworkChannel();
        RegisterFileCommands();
        RegisterRememberedSettings();
        dialog = CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
    }
    // The end of the program: its close steps run (the settings are kept), the window goes.
    void stop() {
        // TearDown calls stop() even after a test that stopped the window itself; the close steps
        // must not run a second time with no window.
        if (!dialog)
            return;
        // The close steps need the dialog alive, since the settings are read from its controls,
        // and need the dispatch entries still registered. Hence this order: steps, window,
        // entries.
        RunCloseSteps();
        dialog.reset();
        ClearDispatch();
    }
    void restart() {
        stop();
        start();
    }
    // The id must belong to a button, as the cast is unchecked. Qt ignores click() on a disabled
    // button, so a control that is not offered at that moment stays as it was.
    void click(int id) { static_cast<QAbstractButton*>(Control(id))->click(); }
    void chooseItem(int id) { testsupport::chooseMenuItem(*dialog, id); }
    void chooseList(int id, const QString& entry) {
        auto* list = dialog->findChild<QComboBox*>(QString::number(id));
        ASSERT_TRUE(list) << id;
        // findText gives -1 for an entry the list does not have, which the next check reports
        // along with the entry's name.
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        SetListSelection(id, index);
        // The change notification is delivered by hand, after the selection is set, so its handler
        // finds the new entry.
        MainDialogProc(id, kCbnSelChange);
    }
    // Only for the ids of text areas: the cast gives null for other controls, and the result is
    // used unchecked.
    QByteArray areaBytes(int id) { return dynamic_cast<AreaText*>(Control(id))->bytes(); }
};

TEST_F(RememberedSettingsTest, EverySettingSurvivesARestart) {
    start();
    const SettingsMap defaults = ReadWindowSettings();

    chooseList(1007, QStringLiteral("COM4"));
    chooseList(1015, QStringLiteral("9600"));
    chooseList(1014, QStringLiteral("7 bit"));
    chooseList(1016, QStringLiteral("EVEN"));
    chooseList(1005, QStringLiteral("2 bit"));
    SetControlText(1051, QStringLiteral("750"));
    click(1056);                                          // serial receive "16进制"
    click(1139);                                          // "发送新行"
    // The last character is U+00FF, which UTF-8 writes as the two bytes C3 BF, so four characters
    // become five held bytes.
    SetControlText(1006, QStringLiteral("AT\u0000\xFF")); // a marked zero and a non-ASCII byte
    click(1065);                                          // then "16进制": 41 54 00 C3 BF
    chooseItem(kSerialFramingItems.checksumFirst + 1);
    chooseItem(kSerialFramingItems.newLineFirst + 2);
    chooseItem(kRtsMenuItem);

    chooseList(kProtocolList, QStringLiteral("UDP"));
    chooseList(kAdapterList, QStringLiteral("2.second"));
    SetControlText(kTargetIp, QStringLiteral("127.0.0.9"));
    SetControlText(kTargetPortEdit, QStringLiteral("4321"));
    SetControlText(kLocalPortEdit, QStringLiteral("9001"));
    SetControlText(1069, QStringLiteral("40"));
    click(1060);
    click(1120);
    SetControlText(1019, QStringLiteral("hello\n中文"));
    chooseItem(kNetFramingItems.checksumFirst + 3);
    chooseItem(kNetFramingItems.newLineFirst + 3);

    const SettingsMap changed = ReadWindowSettings();
    // Without this check, the comparison after the restart could pass even if none of the steps
    // above had changed a setting.
    EXPECT_NE(changed, defaults);
    restart();
    EXPECT_EQ(ReadWindowSettings(), changed);
    // What the user sees, checked one by one.
    EXPECT_EQ(GetControlText(1007), "COM4");
    EXPECT_EQ(GetControlText(1015), "9600");
    EXPECT_EQ(GetControlText(1016), "EVEN");
    EXPECT_TRUE(IsControlChecked(1065));
    // The hexadecimal view puts a space after each byte, the last one included.
    EXPECT_EQ(areaBytes(1006), "41 54 00 C3 BF ");
    EXPECT_EQ(SendFramingOf(1006).checksum, SendChecksum::ModbusCrc16);
    EXPECT_TRUE(IsMenuItemTicked(kSerialFramingItems.newLineFirst + 2));
    // RTS starts out wanted, so choosing its item once dropped it; DTR was not touched and must
    // still be wanted.
    EXPECT_FALSE(RtsWanted());
    EXPECT_TRUE(DtrWanted());
    EXPECT_EQ(GetControlText(kProtocolList), "UDP");
    EXPECT_EQ(GetControlText(kNetOpenButton), "创建"); // the role's captions follow it
    EXPECT_EQ(GetControlText(kAdapterList), "2.second");
    EXPECT_EQ(GetControlText(kTargetIp), "127.0.0.9");
    EXPECT_EQ(GetControlText(kLocalPortEdit), "9001");
    // The typed line feed is held as CR LF, and that form must come back without being doubled.
    EXPECT_EQ(areaBytes(1019), "hello\r\n中文");
    EXPECT_EQ(SendFramingOf(1019).checksum, SendChecksum::Xor8);
    // The counters are not kept.
    EXPECT_FALSE(iniBytes().contains("Count"));

    // The random port box, which only UDP offers.
    click(kRandomPortBox);
    // UDP is still chosen from the first restart, so the box is available and its tick can be
    // restored.
    restart();
    EXPECT_TRUE(IsControlChecked(kRandomPortBox));
    EXPECT_EQ(GetControlText(kLocalPortEdit), "随机");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(RememberedSettingsTest, AWindowThatWasNotChangedWritesNothing) {
    start();
    stop();
    // SetUp has already saved the text encoding, so the test looks for a missing section and not
    // for an empty file.
    EXPECT_FALSE(iniBytes().contains("[Serial]"));
}

// A port that is gone starts the list at its first entry; a value the window does not offer
// leaves that control at its start.
TEST_F(RememberedSettingsTest, ValuesTheWindowCannotTakeLeaveTheStartingChoice) {
    // Bad values are mixed with good ones: COM9 is not registered, 300 is too large for an address
    // part, 80a is not a number and 4g is not hexadecimal. EVEN and UDP are valid and must be
    // taken.
    writeIni("[Serial]\nPort=COM9\nBaudRate=12345\nParity=EVEN\n"
             "[SerialSend]\nInterval=-5\nSendHex=yes\nChecksum=CRC32\nSendArea=4g\n"
             "[Network]\nProtocol=UDP\nTargetIP=300.1.1.1\nTargetPort=80a\n");
    start();
    EXPECT_EQ(GetControlText(1007), "COM3");
    EXPECT_EQ(GetControlText(1015), "115200");
    EXPECT_EQ(GetControlText(1016), "EVEN"); // the good values around them are taken
    EXPECT_EQ(GetControlText(1051), "500");
    EXPECT_FALSE(IsControlChecked(1065));
    EXPECT_EQ(SendFramingOf(1006).checksum, SendChecksum::None);
    EXPECT_EQ(areaBytes(1006), "");
    EXPECT_EQ(GetControlText(kProtocolList), "UDP");
    EXPECT_EQ(GetControlText(kTargetIp), "127.0.0.1");
    EXPECT_EQ(GetControlText(kTargetPortEdit), "8800");
    // Single bad values do not make the file count as damaged, so the usual status is shown.
    EXPECT_EQ(GetControlText(1174), "串口状态：未打开");
}

TEST_F(RememberedSettingsTest, ADamagedFileStartsFromTheDefaultsAndIsLeftAlone) {
    start();
    const SettingsMap defaults = ReadWindowSettings();
    stop();

    const char damagedBytes[] = "[Serial\nBaudRate=9600\n\0\0\0\xff";
    // The length is passed explicitly because the data contains zeros, where a plain C string
    // would end; the subtraction drops only the literal's own closing zero.
    const QByteArray damaged(damagedBytes, sizeof damagedBytes - 1);
    writeIni(damaged);
    start();
    EXPECT_EQ(ReadWindowSettings(), defaults);
    EXPECT_EQ(GetControlText(1174), DamagedSettingsStatus());
    EXPECT_TRUE(boxes.texts().empty());
    // This closes a window that was not changed, so its close steps get the chance to overwrite
    // the damaged file.
    restart();
    EXPECT_EQ(iniBytes(), damaged); // nothing was written back

    // Once the user changes a setting, it is kept.
    chooseList(1015, QStringLiteral("19200"));
    restart();
    EXPECT_EQ(GetControlText(1015), "19200");
    // The file written after the change is readable again, so the damage message is gone.
    EXPECT_EQ(GetControlText(1174), "串口状态：未打开");
}

TEST_F(RememberedSettingsTest, RestoringTheDefaultsReturnsToTheStartingChoices) {
    start();
    const SettingsMap defaults = ReadWindowSettings();
    chooseList(1015, QStringLiteral("9600"));
    chooseList(kProtocolList, QStringLiteral("UDP"));
    click(kRandomPortBox);
    SetControlText(1019, QStringLiteral("31 32"));
    click(1052);
    click(1056);
    chooseItem(kSerialFramingItems.checksumFirst + 2);
    chooseItem(kDtrMenuItem);
    chooseItem(kRestoreDefaultsMenuItem);

    SettingsMap now = ReadWindowSettings();
    // The send areas keep what they hold.
    EXPECT_EQ(areaBytes(1019), "31 32");
    // Restoring leaves this area's text in place, so it differs from the default by design. It is
    // taken out of both maps so that the remaining settings can be compared as a whole.
    now.erase({QStringLiteral("NetworkSend"), QStringLiteral("SendArea")});
    SettingsMap expected = defaults;
    expected.erase({QStringLiteral("NetworkSend"), QStringLiteral("SendArea")});
    EXPECT_EQ(now, expected);
    // This caption belongs to the starting protocol; with UDP the button reads "创建", so the
    // caption must follow the restored choice.
    EXPECT_EQ(GetControlText(kNetOpenButton), "监听");
    EXPECT_TRUE(DtrWanted());
}

// The receive view's items (all of section ReceiveView, the frame gap included) come back after
// a restart, and "恢复默认设置" turns every one off again, also for the next start.
TEST_F(RememberedSettingsTest, TheReceiveViewItemsSurviveARestartAndTheDefaultsTurnThemOff) {
    // Collects the ids in the order of ReceiveViewItems(), the same order in which the list of all
    // items is built below, so the two vectors compare directly.
    const auto ticked = [this] {
        std::vector<int> on;
        for (const ReceiveViewItem& item : ReceiveViewItems())
            if (dialog->findChild<QAction*>(QString::number(item.id))->isChecked())
                on.push_back(item.id);
        return on;
    };
    start();
    EXPECT_TRUE(ticked().empty());
    std::vector<int> all;
    for (const ReceiveViewItem& item : ReceiveViewItems()) {
        // Choosing an item toggles it, so this turns every item on only because the check above
        // found them all off.
        chooseItem(item.id);
        all.push_back(item.id);
    }
    SetFrameGap(7);
    restart();
    EXPECT_EQ(ticked(), all);
    EXPECT_EQ(FrameGapSetting(), 7);
    // The stored setting is checked above; this checks that the restart also applied it to the
    // network channel.
    EXPECT_EQ(FrameGapOf(NetReceiveChannel()), 7u);

    chooseItem(kRestoreDefaultsMenuItem);
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(FrameGapSetting(), 0);
    // The second restart shows that the restored defaults were saved, replacing the gap of 7 and
    // the ticks kept earlier.
    restart();
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(FrameGapSetting(), 0);
    // A setting of 0 does not mean a gap of 0: the channel then uses its automatic value, here 20.
    EXPECT_EQ(FrameGapOf(NetReceiveChannel()), 20u); // automatic again
}

} // namespace
