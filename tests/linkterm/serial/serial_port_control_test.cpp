// Listing, opening and closing the serial port from the dialog, through a real pseudo-terminal.

#include "platform/serial_access.h"
#include "serial_fixture.h"
#include "tests/support/fixtures/denied_device.h"

#include "platform/serial_port.h"

#include <QComboBox>
#include <QDir>

#include <termios.h>

namespace serialtest {
namespace {

using namespace linkterm;

// The port list's texts in row order, so comparing the result with a whole QStringList checks the
// order and rules out extra rows as well as missing ones.
QStringList portEntries() {
    QStringList out;
    auto* box = qobject_cast<QComboBox*>(Control(1007));
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// The rate, parity, data bit, stop bit and port lists, then the scan button. The button 1009 is
// left out: it has to stay usable while the port is open, since it then closes it.
constexpr int kLocked[] = {1015, 1016, 1014, 1005, 1007, 1008};

TEST_F(SerialChannelTest, StartsWithTheListsDefaultsAndTheMapsPorts) {
    EXPECT_EQ(GetListCount(1015), 14);
    EXPECT_EQ(GetControlText(1015), "115200");
    EXPECT_EQ(GetControlText(1014), "8 bit");
    EXPECT_EQ(GetControlText(1016), "NONE");
    EXPECT_EQ(GetControlText(1005), "1 bit");
    EXPECT_EQ(GetControlText(1051), "500");
    EXPECT_EQ(GetControlText(1174), "串口状态：未打开");
    EXPECT_EQ(portEntries(), QStringList{"COM3"});

    // Two more entries join COM3, and the rescan must list just the one whose device exists. The
    // expected order is by number; sorted as text, "COM12" would come before "COM3".
    testsupport::PtyPair second;
    ASSERT_EQ(platform::registerSerialDevice(second.slavePath(), 12), 12);
    ASSERT_EQ(platform::registerSerialDevice(pty.slavePath() + "-gone", 1), 1); // absent
    click(1008);
    EXPECT_EQ(portEntries(), (QStringList{"COM3", "COM12"}));
    // The rescan leaves the first row, COM3, selected, so COM12 has to be picked by hand.
    EXPECT_EQ(GetListSelection(1007), 0);
    SetListSelection(1007, 1);
    openPort();
    EXPECT_EQ(GetControlText(1174), "串口状态：串口COM12已打开");
    // Only the second pair gets bytes here, so their arrival shows that the chosen row, not the
    // first one, decided which device was opened.
    ASSERT_TRUE(second.write("12"));
    EXPECT_TRUE(waitFor([&] { return receiveArea().bytes() == "12"; }));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(SerialChannelTest, AnEmptyMapListsNoDeviceAndOpeningIsRefused) {
    // COM3 is the one entry SetUp made. With it gone the list shows a placeholder row, and opening
    // on that row gives a message of its own, not the one for a missing or busy port.
    ASSERT_TRUE(platform::unregisterSerialDevice(3));
    click(1008);
    EXPECT_EQ(portEntries(), QStringList{"无设备"});
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "未发现可用串口设备，打开失败！");
    EXPECT_EQ(boxes.shown()[0].title, "提示");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(GetControlText(1009), "打开");
}

TEST_F(SerialChannelTest, AMapThatCannotBeReadIsReportedAndLeavesTheListEmpty) {
    const QString map = platform::serialDeviceMapFile();
    ASSERT_TRUE(QFile::remove(map));
    ASSERT_TRUE(QDir().mkpath(map)); // a folder where the file should be
    click(1008);
    // Removed before the first check, so a failing ASSERT can't leave the folder behind: SetUp's
    // QFile::remove doesn't delete folders, and the next test would find the map blocked.
    QDir(map).removeRecursively();
    // Not even the "无设备" row, which stands for a map that was read and names no usable device.
    EXPECT_EQ(GetListCount(1007), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "无法获取串口，请确认是否安装并连接串口!");
    EXPECT_EQ(boxes.shown()[0].title, "错误");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(boxes.shown()[0].owner, nullptr);
}

TEST_F(SerialChannelTest, OpenLocksTheSettingsAndCloseUnlocksThemAndRestoresTheLine) {
    // On Linux the master side of a pseudo-terminal reports the slave's line setting, so the test
    // can read it without opening the device the dialog holds.
    termios before{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &before), 0);
    SetListSelection(1015, 5); // 9600
    SetListSelection(1014, 2); // 7 bit
    SetListSelection(1016, 1); // ODD
    SetListSelection(1005, 2); // 2 bit
    openPort();
    EXPECT_EQ(GetControlText(1009), "关闭");
    EXPECT_EQ(GetControlText(1174), "串口状态：串口COM3已打开");
    for (int id : kLocked)
        EXPECT_FALSE(IsControlEnabled(id)) << id;
    termios t{};
    ASSERT_EQ(tcgetattr(pty.masterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    // The 7 data bits aren't compared, as a pseudo-terminal stays at 8.
    EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), tcflag_t(PARODD | CSTOPB));

    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    EXPECT_EQ(GetControlText(1009), "打开");
    EXPECT_EQ(GetControlText(1174), "串口状态：串口已关闭");
    for (int id : kLocked)
        EXPECT_TRUE(IsControlEnabled(id)) << id;
    ASSERT_EQ(tcgetattr(pty.masterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
    EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), before.c_cflag & (PARODD | CSTOPB));
    // Closed for real: another opener gets the device.
    platform::SerialPort other;
    EXPECT_EQ(other.open(pty.slavePath()), platform::SerialOpenResult::Ok);
    EXPECT_TRUE(boxes.texts().empty());
}

// Each list entry reaches the device as its line setting. A pseudo-terminal keeps the rate, the
// odd and stick parity bits and the stop bits (it carries 8 data bits without parity whatever is
// asked, so EVEN reads back like NONE there).
TEST_F(SerialChannelTest, TheListEntriesBecomeTheLineSettingOfTheDevice) {
    const struct {
        // Row numbers in the four lists, not the values themselves: parity 3 is the row MARK,
        // stopBits 1 the row 1.5 bit.
        int baud, dataBits, parity, stopBits;
        speed_t speed; // 0: a rate without a standard code
        // The expected bits among PARODD, CMSPAR and CSTOPB. MARK is stick parity with PARODD,
        // SPACE is stick parity without it, and 1.5 stop bits set CSTOPB just as 2 do.
        tcflag_t cflag;
    } cases[] = {
        {0, 0, 3, 1, B300, PARODD | CMSPAR | CSTOPB}, // 300, 5 bit, MARK, 1.5 bit
        {8, 3, 4, 0, 0, CMSPAR},                      // 43000, 8 bit, SPACE, 1 bit
        {11, 2, 1, 2, B115200, PARODD | CSTOPB},      // 115200, 7 bit, ODD, 2 bit
        {13, 1, 2, 0, 0, 0},                          // 256000, 6 bit, EVEN, 1 bit
        {6, 3, 0, 2, B19200, CSTOPB},                 // 19200, 8 bit, NONE, 2 bit
    };
    for (const auto& c : cases) {
        SetListSelection(1015, c.baud);
        SetListSelection(1014, c.dataBits);
        SetListSelection(1016, c.parity);
        SetListSelection(1005, c.stopBits);
        openPort();
        termios t{};
        ASSERT_EQ(tcgetattr(pty.masterFd(), &t), 0);
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), c.cflag)
            << GetControlText(1015).toStdString();
        if (c.speed != 0) {
            EXPECT_EQ(cfgetospeed(&t), c.speed);
        }
        // Each round has to close the port again, because the lists are locked while it is open
        // and the same button opens it for the next case.
        click(1009);
        ASSERT_FALSE(SerialPortIsOpen());
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(SerialChannelTest, APortHeldByAnotherOpenerOrGoneIsRefused) {
    // A second opener within the same process is enough to make the dialog's open fail.
    platform::SerialPort holder;
    ASSERT_EQ(holder.open(pty.slavePath()), platform::SerialOpenResult::Ok);
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    EXPECT_EQ(GetControlText(1009), "打开");
    EXPECT_TRUE(IsControlEnabled(1007));
    holder.close();

    ASSERT_EQ(platform::registerSerialDevice("/dev/pts/does-not-exist", 4), 4);
    SetListSelection(1007, -1);
    auto* ports = qobject_cast<QComboBox*>(Control(1007));
    // Added by hand, since a scan leaves out entries whose device is absent. COM3 keeps row 0, so
    // COM4 becomes row 1.
    ports->addItem("COM4");
    ports->setCurrentIndex(1);
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    // The recorder isn't cleared in between, so it holds one box for the busy port and one for the
    // absent one, alike in text, title, icon and owner.
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text, "串口不存在或者被占用！");
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(box.owner, MainDialog());
    }
}

TEST_F(SerialChannelTest, APortTheUserMayNotOpenAddsTheGroupHint) {
    testsupport::DeniedDevice denied(pty.slavePath());
    if (!denied.skipReason().isEmpty())
        GTEST_SKIP() << denied.skipReason().toStdString();
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    EXPECT_EQ(GetControlText(1009), "打开");
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The expected message is built from the same function the hint comes from, so equality alone
    // would accept any wording; the check for the group's name pins down its content.
    const QString hint = platform::serialAccessHint(pty.slavePath());
    EXPECT_TRUE(hint.contains(denied.group())) << hint.toStdString();
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("串口不存在或者被占用！\n\n") + hint);
    EXPECT_EQ(boxes.shown()[0].title, "提示");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Warning);
}

TEST_F(SerialChannelTest, RefusedSettingsCloseTheDeviceAgain) {
    // The data bits are still at their default of 8, and this pairing is turned down when the port
    // is opened, not when the row is selected.
    SetListSelection(1005, 1); // 1.5 stop bits with 8 data bits
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "串口配置失败!");
    EXPECT_EQ(GetControlText(1009), "打开");
    // The settings are refused after the device was opened, so another opener succeeding shows
    // that the failed attempt let go of it.
    platform::SerialPort other;
    EXPECT_EQ(other.open(pty.slavePath()), platform::SerialOpenResult::Ok);
    // Without this the dialog's next open would be refused as busy.
    other.close();

    SetListSelection(1014, 0); // 5 bit: now 1.5 stop bits are fine
    openPort();
}

TEST_F(SerialChannelTest, TheExitClosesAnOpenPort) {
    openPort();
    // Runs the exit's steps directly, without the question that closing the window asks. TearDown
    // later calls CloseSerialPort on the port that is already closed.
    RunCloseSteps();
    EXPECT_FALSE(SerialPortIsOpen());
    platform::SerialPort other;
    EXPECT_EQ(other.open(pty.slavePath()), platform::SerialOpenResult::Ok);
}

} // namespace
} // namespace serialtest
