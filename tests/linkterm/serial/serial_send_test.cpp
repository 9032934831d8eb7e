// The send area goes out on the open port, once or every interval.

#include "serial_fixture.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/shell/receive_view_menu.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QTest>

namespace serialtest {
namespace {

using namespace linkterm;

TEST_F(SerialChannelTest, ASingleSendWritesTheAreaCountsItAndEndsByItself) {
    openPort();
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text.append(static_cast<char>('a' + i % 26));
    SetControlText(1006, QString::fromLatin1(text));
    click(1023);
    EXPECT_EQ(sent(1000), text);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "1000");
    EXPECT_EQ(GetControlText(1023), "发送");
    EXPECT_TRUE(boxes.texts().empty());
}

// 显示发送 (工具 menu, off by default): each send shows once in the receive area, marked as
// sent, in order with what arrived; the counters and the bytes sent do not change.
TEST_F(SerialChannelTest, WithShowSentEachSendShowsOnceInTheReceiveAreaMarkedAsSent) {
    auto* option = dialog->findChild<QAction*>(QString::number(kShowSentItem));
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isChecked());
    openPort();
    SetControlText(1006, QStringLiteral("read CH1"));
    click(1023);
    EXPECT_EQ(sent(8), "read CH1");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    QTest::qWait(20);
    EXPECT_EQ(receiveArea().length(), 0); // off: nothing of it shows
    option->trigger();
    ASSERT_TRUE(pty.write("ready\r\n"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 7; }));
    click(1023);
    EXPECT_EQ(sent(8), "read CH1");
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 15; }));
    ASSERT_TRUE(pty.write("23.5\r\n"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 21; }));
    EXPECT_EQ(receiveArea().bytes(), "ready\r\nread CH123.5\r\n");
    auto* area = qobject_cast<ByteArea*>(Control(1011));
    ASSERT_NE(area, nullptr);
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(area->sentRanges(), (Ranges{{7, 15}}));
    EXPECT_EQ(counter(1077), "16");
    EXPECT_EQ(counter(1074), "13");
    option->trigger(); // the settings file is shared by this process's tests
}

// The sender reaches the window once to read the area; after that it writes piece after piece
// while the window is busy elsewhere (here: not running its events at all), and the counter
// catches up when the window runs again.
TEST_F(SerialChannelTest, ASendGoesOnWhileTheWindowIsBusy) {
    openPort();
    const QByteArray text(64 * 1024, 'b');
    SetControlText(1006, QString::fromLatin1(text));
    click(1023);
    QByteArray out = sent(1); // the sender has read the area and written its first piece
    out.append(pty.read(text.size() - out.size(), 10000));
    EXPECT_EQ(out.size(), text.size());
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_TRUE(waitFor([&] { return counter(1077) == QString::number(text.size()); }));
}

TEST_F(SerialChannelTest, TheNewLineGoesFirstAndAnEmptyAreaSendsNothing) {
    openPort();
    click(1139); // "发送新行"
    SetControlText(1006, QStringLiteral("中文"));
    click(1023);
    EXPECT_EQ(sent(8), "\r\n\xE4\xB8\xAD\xE6\x96\x87");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "8");

    SetControlText(1006, QString());
    click(1023);
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(sentWithin(100), QByteArray());
    EXPECT_EQ(counter(1077), "8");
}

// The send area is a multi-line edit whose line breaks are CR LF: two typed lines go out with
// CR LF between them, as a device that ends its commands with CR expects.
TEST_F(SerialChannelTest, LineBreaksOfTheSendAreaGoOutAsCrLf) {
    openPort();
    SetControlText(1006, QStringLiteral("AT\nAT+X\n"));
    click(1023);
    EXPECT_EQ(sent(10), "AT\r\nAT+X\r\n");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "10");
}

TEST_F(SerialChannelTest, HexadecimalTextAndMarkedZerosAreSentAsTheBytesTheyStandFor) {
    openPort();
    SetControlChecked(1065, true);
    SetControlText(1006, QStringLiteral("31 0 ff 123"));
    click(1023);
    EXPECT_EQ(sent(4).toHex(' '), "31 00 ff 12");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));

    SetControlChecked(1065, false);
    SetControlText(1006, QString::fromLatin1("a\x07"
                                             "b\x07",
                                             4));
    AppendZeroMark(*ZeroMarksOf(1006), 1);
    click(1023);
    EXPECT_EQ(sent(4), QByteArray("a\x00"
                                  "b\x07",
                                  4));
}

// "你好" typed through the input method goes out in the chosen encoding, and the area shows it
// as its characters; the other encoding shows the same held bytes differently.
TEST_F(SerialChannelTest, TypedTextGoesOutAsTheBytesOfTheChosenEncoding) {
    openPort();
    auto* area = qobject_cast<SendByteArea*>(Control(1006));
    ASSERT_NE(area, nullptr);
    const struct {
        int menuItem;
        QByteArray bytes;
        int other;
        const char* otherShows;
    } cases[] = {
        {kGb18030MenuItem, "\xC4\xE3\xBA\xC3", kUtf8MenuItem, "C4E3BAC3"},
        {kUtf8MenuItem, "\xE4\xBD\xA0\xE5\xA5\xBD", kGb18030MenuItem, "浣犲ソ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        dialog->findChild<QAction*>(QString::number(c.menuItem))->trigger();
        SetControlText(1006, QString());
        area->setFocus();
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("你好"));
        QApplication::sendEvent(area, &typed);
        EXPECT_EQ(area->visibleRows().value(0), QStringLiteral("你好"));
        click(1023);
        EXPECT_EQ(sent(static_cast<int>(c.bytes.size())), c.bytes);
        ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
        dialog->findChild<QAction*>(QString::number(c.other))->trigger();
        EXPECT_EQ(area->bytes(), c.bytes);
        EXPECT_EQ(area->visibleRows().value(0), QString::fromUtf8(c.otherShows));
    }
}

// A Modbus request typed in the hexadecimal editor, key by key, goes out as its six bytes.
TEST_F(SerialChannelTest, AFrameTypedInTheHexadecimalEditorGoesOutAsItsBytes) {
    openPort();
    auto* area = qobject_cast<SendByteArea*>(Control(1006));
    ASSERT_NE(area, nullptr);
    area->setFocus();
    click(1065);
    QTest::keyClicks(area, QStringLiteral("010300280004"));
    EXPECT_EQ(GetControlText(1006), "01 03 00 28 00 04 ");
    click(1023);
    EXPECT_EQ(sent(6).toHex(' '), "01 03 00 28 00 04");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_EQ(counter(1077), "6");
}

// The area holds bytes: a no-break space, a lone CR, bytes that are not UTF-8 and a pasted
// zero all go out exactly as they stand.
TEST_F(SerialChannelTest, WhatTheSendAreaHoldsGoesOutUnchanged) {
    openPort();
    SetControlText(1006, QString::fromUtf8("a\u00A0b"));
    click(1023);
    EXPECT_EQ(sent(4).toHex(' '), "61 c2 a0 62");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));

    auto* area = qobject_cast<SendByteArea*>(Control(1006));
    area->setFocus();
    SetControlText(1006, QString());
    click(1065);
    QTest::keyClicks(area, QStringLiteral("FFFE0D41"));
    click(1065); // back to text: the area holds the four bytes
    EXPECT_EQ(area->bytes(), "\xFF\xFE\r\x41");
    QApplication::clipboard()->setText(QString::fromUtf8("\0z", 2));
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    click(1023);
    EXPECT_EQ(sent(6), QByteArray("\xFF\xFE\r\x41\x00z", 6));
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
}

TEST_F(SerialChannelTest, RepeatedSendingGoesOnUntilStopped) {
    openPort();
    SetControlText(1006, QStringLiteral("ping"));
    SetControlText(1051, QStringLiteral("20"));
    click(1067); // "循环发送"
    EXPECT_EQ(GetControlText(1023), "开始发送");
    click(1023);
    EXPECT_EQ(GetControlText(1023), "停止发送");
    EXPECT_FALSE(IsControlEnabled(1067));
    EXPECT_FALSE(IsControlEnabled(1138));
    EXPECT_EQ(sent(12), "pingpingping");
    click(1023);
    EXPECT_FALSE(SerialSending());
    EXPECT_EQ(GetControlText(1023), "开始发送");
    EXPECT_TRUE(IsControlEnabled(1067));
    EXPECT_TRUE(IsControlEnabled(1138));
    ShutdownSerialSender(); // the stopped run has ended
    sentWithin(20);
    EXPECT_EQ(sentWithin(200), QByteArray()); // ten intervals without a send
}

// The stopped run sits in a pause of a minute; the new start must neither wait for that pause
// nor leave the old run sending beside it.
TEST_F(SerialChannelTest, ARestartDuringALongPauseSendsAtOnceWithOneSender) {
    openPort();
    SetControlText(1006, QStringLiteral("x"));
    SetControlText(1051, QStringLiteral("60000"));
    click(1067);
    click(1023);
    EXPECT_EQ(sent(1), "x");
    click(1023); // stop
    click(1023); // start again
    EXPECT_EQ(sent(1), "x");
    EXPECT_EQ(sentWithin(200), QByteArray());
    EXPECT_EQ(counter(1077), "2");
}

TEST_F(SerialChannelTest, SendRefusalsAreWarnedAbout) {
    SetControlText(1006, QStringLiteral("data"));
    click(1023); // port closed
    click(1067);
    SetControlText(1051, QString());
    click(1023); // interval empty with "循环发送"
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "串口未打开，无法发送数据");
    EXPECT_EQ(boxes.shown()[1].text, "时间间隔值不能为 \"0\" ！");
    for (const auto& b : boxes.shown()) {
        EXPECT_EQ(b.title, "警告");
        EXPECT_EQ(b.icon, platform::MsgIcon::Warning);
    }
    EXPECT_FALSE(SerialSending());

    // A periodic run whose port is closed under it reports each send and keeps running.
    boxes.clear();
    SetControlText(1051, QStringLiteral("10"));
    openPort();
    click(1023);
    EXPECT_EQ(sent(4), "data");
    click(1009);
    ASSERT_TRUE(waitFor([&] { return boxes.texts().size() >= 2; }));
    EXPECT_EQ(boxes.texts()[0], "未连接串口，无法发送数据");
    EXPECT_TRUE(SerialSending());
    click(1023);
    EXPECT_FALSE(SerialSending());
}

// Nobody reads the other side, so the line fills and the write waits (up to five seconds a
// byte); closing the port must end that send, not leave it waiting.
TEST_F(SerialChannelTest, ClosingThePortEndsASendThatWaitsInAWrite) {
    openPort();
    SetControlText(1006, QString(1 << 20, QLatin1Char('w')));
    click(1023);
    // The count stops rising once the line is full and the write waits.
    std::uint32_t before = 0;
    ASSERT_TRUE(waitFor([&] {
        const std::uint32_t now = SerialSentCount().value();
        const bool still = now > 0 && now == before;
        before = now;
        QThread::msleep(50);
        return still;
    }));
    ASSERT_TRUE(SerialSending());
    click(1009);
    EXPECT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_LT(SerialSentCount().value(), 1u << 20);
    EXPECT_TRUE(boxes.texts().empty());
}

// A single send stopped while its write waits, then started again at once: the old run must not
// caption the button "发送" when it leaves, as the new run is sending.
TEST_F(SerialChannelTest, AStoppedSendLeavesTheCaptionOfTheRunStartedAfterIt) {
    openPort();
    SetControlText(1006, QString(1 << 20, QLatin1Char('w')));
    click(1023);
    std::uint32_t stalled = 0;
    ASSERT_TRUE(waitFor([&] {
        const std::uint32_t now = SerialSentCount().value();
        const bool still = now > 0 && now == stalled;
        stalled = now;
        QThread::msleep(50);
        return still;
    }));
    click(1023); // stop
    EXPECT_EQ(GetControlText(1023), "开始发送");
    click(1023); // start again; the new run waits for the stopped one to leave its write
    EXPECT_EQ(GetControlText(1023), "停止发送");
    // Room on the line: the stopped run finishes its piece and leaves, the new one sends.
    ASSERT_TRUE(waitFor([&] {
        pty.readAvailable(0);
        return SerialSentCount().value() > stalled + 512;
    }));
    EXPECT_TRUE(SerialSending());
    EXPECT_EQ(GetControlText(1023), "停止发送");
    click(1023);
    click(1009); // wakes the new run's waiting write
    EXPECT_TRUE(waitFor([&] { return !SerialSending(); }));
}

TEST_F(SerialChannelTest, AnUncheckedRepeatWithAnEmptyIntervalSendsOnceWithoutAMessage) {
    openPort();
    SetControlText(1006, QStringLiteral("once"));
    SetControlText(1051, QString());
    click(1023);
    EXPECT_EQ(sent(4), "once");
    ASSERT_TRUE(waitFor([&] { return !SerialSending(); }));
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace
} // namespace serialtest
