// "保存至文件" and "发送文件" on the serial side: the dialogs, the rules of the controls, and the
// bytes through a pseudo-terminal.

#include "serial_fixture.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/hex_text.h"
#include "linkterm/shell/receive_view_menu.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <thread>

namespace serialtest {
namespace {

using namespace linkterm;

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

struct SerialFileTest : SerialChannelTest {
    QTemporaryDir dir;
    QString capturePath = dir.filePath(QStringLiteral("串口记录.txt"));

    bool enabled(int id) { return IsControlEnabled(id); }
    void startCapture(const QString& path) {
        fileDialogs.script({path});
        click(1147);
    }
    // Waits until the counter has taken count bytes and the capture has written them.
    void waitForCounted(std::uint32_t count) {
        ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() >= count; }, 120000))
            << SerialRecvCount().value();
    }
};

// 显示时间戳 and 分帧 (工具 menu, off by default), on a fake clock: the Modbus answer that paused
// before its last two bytes stands as two stamped frames, and the counter, the capture and the
// conversions see only the bytes.
TEST_F(SerialFileTest, StampsAndFramesChangeNoByteOfTheCounterTheCaptureOrTheConversion) {
    static platform::ManualClock clock; // outlives a receive thread that still reads it
    clock.set(3'723'004);               // 01:02:03.004
    SetReceiveClock(&clock);
    auto* stamps = dialog->findChild<QAction*>(QString::number(kShowStampsItem));
    auto* frames = dialog->findChild<QAction*>(QString::number(kSplitFramesItem));
    ASSERT_TRUE(stamps && frames);
    EXPECT_FALSE(stamps->isChecked() || frames->isChecked());
    stamps->trigger();
    frames->trigger();
    openPort();
    click(1056); // 16进制
    ASSERT_TRUE(pty.write(QByteArray("\x01\x03\x02\x00\x1E", 5)));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 15; }));
    clock.advance(50); // far more than 3.5 characters at 115200 bit/s
    ASSERT_TRUE(pty.write("\x38\xE4"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 21; }));
    auto* area = qobject_cast<ByteArea*>(Control(1011));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->visibleRows().mid(0, 2),
              (QStringList{"[01:02:03.004] 01 03 02 00 1E ", "[01:02:03.054] 38 E4 "}));
    EXPECT_EQ(receiveArea().bytes(), "01 03 02 00 1E 38 E4 ");
    EXPECT_EQ(GetControlText(1074), "7");
    click(1056); // back to text, and to hexadecimal again: the same bytes both ways
    EXPECT_EQ(receiveArea().bytes(), QByteArray("\x01\x03\x02\x07\x1E\x38\xE4", 7));
    click(1056);
    EXPECT_EQ(receiveArea().bytes(), "01 03 02 00 1E 38 E4 ");
    click(1056);
    startCapture(capturePath);
    ASSERT_TRUE(pty.write(QByteArray("\x00\r\n", 3)));
    waitForCounted(10);
    click(1147);
    EXPECT_EQ(contentOf(capturePath), QByteArray("\x00\r\n", 3));
    stamps->trigger(); // the settings file is shared by this process's tests
    frames->trigger();
    SetReceiveClock(nullptr);
}

// 保存时继续显示 (工具 menu, off by default): the area goes on showing what the file takes, and
// keeps it when the capture ends.
TEST_F(SerialFileTest, WithShowWhileCapturingTheAreaShowsWhatTheFileTakes) {
    auto* option = dialog->findChild<QAction*>(QString::number(kShowWhileCapturingItem));
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isChecked());
    option->trigger();
    EXPECT_TRUE(option->isChecked());
    openPort();
    ASSERT_TRUE(pty.write("before\r\n"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 8; }));
    startCapture(capturePath);
    EXPECT_FALSE(enabled(1056)); // the file's form stays the area's form
    ASSERT_TRUE(pty.write(QByteArray("\x00\r\n\xFF", 4)));
    waitForCounted(12);
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 12; }));
    EXPECT_EQ(receiveArea().bytes(), QByteArray("before\r\n\x07\r\n\xFF", 12));
    EXPECT_EQ(contentOf(capturePath), QByteArray("\x00\r\n\xFF", 4));
    click(1147);
    EXPECT_EQ(receiveArea().length(), 12);
    EXPECT_TRUE(enabled(1056));
    option->trigger(); // the settings file is shared by this process's tests
    EXPECT_FALSE(option->isChecked());
}

TEST_F(SerialFileTest, ACaptureEmptiesTheFileWritesExactlyTheBytesAndHoldsTheArea) {
    writeFile(capturePath, "an older capture");
    openPort();
    startCapture(capturePath);
    ASSERT_EQ(fileDialogs.shown().size(), 1u);
    const platform::FileDialogRequest asked = fileDialogs.shown()[0];
    EXPECT_EQ(asked.kind, platform::FileDialogKind::Save);
    EXPECT_EQ(asked.owner, MainDialog());
    EXPECT_EQ(asked.filters, (QStringList{"Text Files(*.txt)", "All Files(*.*)"}));
    EXPECT_EQ(asked.defaultSuffix, "txt");
    EXPECT_EQ(contentOf(capturePath), QByteArray());
    EXPECT_EQ(GetControlText(1011), capturePath);
    for (int id : {1011, 1056, 1039, 1057})
        EXPECT_FALSE(enabled(id)) << id;

    ASSERT_TRUE(pty.write(QByteArray("\x00\r\n\xFF", 4)));
    waitForCounted(4);
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "4"; }));
    EXPECT_EQ(contentOf(capturePath), QByteArray("\x00\r\n\xFF", 4));
    EXPECT_EQ(GetControlText(1011), capturePath);

    click(1147); // unticked: the area comes back empty and shows the next chunk
    EXPECT_EQ(receiveArea().length(), 0);
    for (int id : {1011, 1056, 1039, 1057})
        EXPECT_TRUE(enabled(id)) << id;
    ASSERT_TRUE(pty.write("ab"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes() == "ab"; }));
    EXPECT_EQ(contentOf(capturePath).size(), 4);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(SerialFileTest, AHexadecimalCaptureWritesPairsInTheModeChosenBeforeIt) {
    click(1056);
    openPort();
    startCapture(capturePath);
    QByteArray data;
    for (int i = 0; i < 2000; ++i)
        data.append(static_cast<char>(i % 253));
    ASSERT_TRUE(pty.write(data));
    waitForCounted(2000);
    click(1147);
    QByteArray hex;
    AppendHexPairs(hex, data.constData(), data.size());
    EXPECT_EQ(contentOf(capturePath).size(), 6000);
    EXPECT_EQ(contentOf(capturePath), hex);
}

// Ten megabytes of every byte value, as fast as the line takes them: the file's hash is the
// source's, in text mode and (decoded) in hexadecimal mode.
TEST_F(SerialFileTest, NothingIsLostCapturingTenMegabytes) {
    const QByteArray source = randomBytes(10 * 1000 * 1000, 4802);
    openPort();
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hexadecimal" : "text");
        SetControlChecked(1056, hex);
        ResetSerialCounters();
        startCapture(capturePath);
        std::thread writer([&] { pty.write(source); });
        waitForCounted(static_cast<std::uint32_t>(source.size()));
        writer.join();
        click(1147);
        const QByteArray written = contentOf(capturePath);
        const QByteArray bytes = hex ? QByteArray::fromHex(written) : written;
        EXPECT_EQ(written.size(), (hex ? 3 : 1) * source.size());
        EXPECT_EQ(bytes.size(), source.size());
        EXPECT_EQ(sha256(bytes), sha256(source));
        EXPECT_TRUE(waitFor([&] { return counter(1074) == QString::number(source.size()); }));
    }
}

TEST_F(SerialFileTest, ACancelledDialogUnticksAndAFileThatCannotBeCreatedIsReported) {
    openPort();
    fileDialogs.script({std::nullopt});
    click(1147);
    EXPECT_FALSE(IsControlChecked(1147));
    EXPECT_TRUE(enabled(1011));

    startCapture(dir.filePath("no/such/folder/x.txt"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "文件打开失败！");
    EXPECT_EQ(boxes.shown()[0].title, " 信息提示 ");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(boxes.shown()[0].owner, MainDialog());
    EXPECT_TRUE(IsControlChecked(1147));
    // Until the box is unticked the data is counted and neither shown nor stored.
    ASSERT_TRUE(pty.write("dropped"));
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "7"; }));
    EXPECT_EQ(receiveArea().length(), 0);
    click(1147);
    ASSERT_TRUE(pty.write("shown"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes() == "shown"; }));
}

// A full disk: the capture stops, the box is unticked, the area is back, a message says so, and
// the chunk that did not fit is shown instead.
TEST_F(SerialFileTest, AFailedWriteStopsTheCaptureAndSaysSo) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    openPort();
    startCapture("/dev/full");
    ASSERT_TRUE(IsControlChecked(1147));
    ASSERT_TRUE(pty.write("abc"));
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    EXPECT_EQ(boxes.shown()[0].title, " 信息提示 ");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_FALSE(IsControlChecked(1147));
    for (int id : {1011, 1056, 1039, 1057})
        EXPECT_TRUE(enabled(id)) << id;
    ASSERT_TRUE(waitFor([&] { return receiveArea().bytes() == "abc"; }));
}

TEST_F(SerialFileTest, StoppedDisplayAndACaptureNeverMeet) {
    click(1057);
    EXPECT_FALSE(enabled(1147));
    click(1057);
    EXPECT_TRUE(enabled(1147));
    startCapture(capturePath);
    EXPECT_FALSE(enabled(1057));
}

TEST_F(SerialFileTest, AChosenFileIsSentWholeFromItsStartAtEverySend) {
    const QByteArray content = randomBytes(1000, 4802);
    const QString path = dir.filePath("frames.bin");
    writeFile(path, content);
    openPort();
    fileDialogs.script({path});
    click(1138);
    ASSERT_EQ(fileDialogs.shown().size(), 1u);
    EXPECT_EQ(fileDialogs.shown()[0].kind, platform::FileDialogKind::Open);
    EXPECT_EQ(fileDialogs.shown()[0].owner, MainDialog());
    EXPECT_EQ(GetControlText(1006), path);
    for (int id : {1006, 1065, 1036})
        EXPECT_FALSE(enabled(id)) << id;

    click(1023);
    EXPECT_EQ(sent(1000), content);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "1000");
    click(1023); // the file stayed open; the second send starts at its beginning again
    EXPECT_EQ(sent(1000), content);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "2000");

    click(1138);
    EXPECT_EQ(GetControlText(1006), QString());
    for (int id : {1006, 1065, 1036})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(SerialFileTest, APeriodicRunSendsTheFileAgainAfterEveryInterval) {
    const QString path = dir.filePath("abc.txt");
    writeFile(path, "abc");
    openPort();
    fileDialogs.script({path});
    click(1138);
    SetControlText(1051, QStringLiteral("20"));
    click(1067);
    click(1023);
    EXPECT_FALSE(enabled(1138));
    EXPECT_EQ(sent(9).left(9), "abcabcabc");
    click(1023);
    EXPECT_TRUE(enabled(1138));
}

TEST_F(SerialFileTest, AnEmptyOrUnopenableFileSendsNothing) {
    const QString empty = dir.filePath("empty.txt");
    writeFile(empty, {});
    openPort();
    fileDialogs.script({empty});
    click(1138);
    click(1023);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(sentWithin(100), QByteArray());
    EXPECT_EQ(counter(1077), "0");
    click(1138);

    fileDialogs.script({dir.filePath("missing.txt")});
    click(1138);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "文件打开失败！");
    EXPECT_EQ(boxes.shown()[0].title, " 信息提示 ");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(boxes.shown()[0].owner, nullptr);
    EXPECT_TRUE(IsControlChecked(1138));
    click(1023);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(sentWithin(100), QByteArray());
    EXPECT_EQ(boxes.shown().size(), 1u);

    fileDialogs.script({std::nullopt});
    click(1138); // unticked
    click(1138); // ticked, and cancelled
    EXPECT_FALSE(IsControlChecked(1138));
}

} // namespace
} // namespace serialtest
