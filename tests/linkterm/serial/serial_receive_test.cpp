// What arrives on the open port reaches the receive area and the counter.

#include "serial_fixture.h"

#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/hex_text.h"

#include <QAccessible>
#include <QAction>
#include <QTest>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace serialtest {
namespace {

using namespace linkterm;

QByteArray allByteValues() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

TEST_F(SerialChannelTest, BytesFromTheOtherSideAppearInTheAreaAndTheCounter) {
    openPort();
    ASSERT_TRUE(pty.write("hello \xE4\xB8\xAD\r\n"));
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "11"; })) << counter(1074).toStdString();
    EXPECT_EQ(receiveArea().bytes(), "hello \xE4\xB8\xAD\r\n");
    EXPECT_EQ(SerialRecvCount().value(), 11u);
    // Assistive technologies read what arrived; the network's area answers the same way.
    for (auto [id, expected] :
         {std::pair{1011, QString::fromUtf8("hello 中\n")}, std::pair{1018, QString()}}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Control(id));
        ASSERT_TRUE(iface && iface->textInterface()) << id;
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                  expected);
    }
}

TEST_F(SerialChannelTest, AZeroByteShowsAsAMarkAndTurnsIntoZeroInHexadecimal) {
    openPort();
    ASSERT_TRUE(pty.write(QByteArray("\x41\x00\x42\x07", 4)));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 4; }));
    EXPECT_EQ(receiveArea().bytes(), QByteArray("A\x07"
                                                "B\x07",
                                                4));
    EXPECT_EQ(ZeroMarksOf(1011)->positions(), std::vector<std::uint32_t>{1});
    click(1056);
    EXPECT_EQ(receiveArea().bytes(), "41 00 42 07 ");
    // Later chunks continue the hexadecimal line.
    ASSERT_TRUE(pty.write("\x01\x02"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 18; }));
    EXPECT_EQ(receiveArea().bytes(), "41 00 42 07 01 02 ");
}

// A device that prints GB18030 (GBK): its line shows as marks in UTF-8 and as its Chinese once
// "GB18030" is chosen; the switch changes no byte, and the zero mark and the hexadecimal
// conversion stay exact in both encodings.
TEST_F(SerialChannelTest, AGbkLineShowsAsChineseOnceGb18030IsChosenAndNoByteChanges) {
    dialog->findChild<QAction*>(QString::number(kUtf8MenuItem))->trigger();
    openPort();
    const QByteArray line("\xCE\xC2\xB6\xC8\x00=25\xA1\xE6\r\n", 12);
    ASSERT_TRUE(pty.write(line));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 12; }));
    const QByteArray held = receiveArea().bytes();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Control(1011));
    ASSERT_TRUE(iface && iface->textInterface());
    const auto shown = [&] {
        return iface->textInterface()->text(0, iface->textInterface()->characterCount());
    };
    EXPECT_EQ(shown(), QString::fromUtf8("CE¶C8^@=25A1E6\n"));
    for (int round = 0; round < 2; ++round) {
        dialog->findChild<QAction*>(QString::number(kGb18030MenuItem))->trigger();
        EXPECT_EQ(shown(), QString::fromUtf8("温度^@=25℃\n"));
        EXPECT_EQ(receiveArea().bytes(), held);
        EXPECT_EQ(ZeroMarksOf(1011)->positions(), std::vector<std::uint32_t>{4});
        dialog->findChild<QAction*>(QString::number(kUtf8MenuItem))->trigger();
        EXPECT_EQ(receiveArea().bytes(), held);
    }
    dialog->findChild<QAction*>(QString::number(kGb18030MenuItem))->trigger();
    click(1056);
    EXPECT_EQ(receiveArea().bytes(), "CE C2 B6 C8 00 3D 32 35 A1 E6 0D 0A ");
    click(1056);
    EXPECT_EQ(receiveArea().bytes(), held);
    EXPECT_EQ(shown(), QString::fromUtf8("温度^@=25℃\n"));
    // A copy takes the characters as the encoding reads them, the received zero as a zero.
    QTest::keyClick(Control(1011), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("温度") + QChar(0) + QString::fromUtf8("=25℃\r\n"));
    // A character read in two chunks while the data flows shows whole (the pause that shows an
    // unfinished tail as marks is longer than the gap between the chunks of one write).
    ASSERT_TRUE(pty.write("\xC4\xE3"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 14; }));
    EXPECT_EQ(shown(), QString::fromUtf8("温度^@=25℃\n你"));
}

TEST_F(SerialChannelTest, AllByteValuesSurviveTheTripToHexadecimalAndBack) {
    openPort();
    ASSERT_TRUE(pty.write(allByteValues()));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 256; }));
    const QByteArray shown = receiveArea().bytes();
    QByteArray expected = allByteValues();
    expected[0] = '\x07';
    EXPECT_EQ(shown, expected);
    click(1056);
    QByteArray hex;
    AppendHexPairs(hex, allByteValues().constData(), 256);
    EXPECT_EQ(receiveArea().bytes(), hex);
    click(1056);
    EXPECT_EQ(receiveArea().bytes(), shown);
    EXPECT_EQ(ZeroMarksOf(1011)->positions(), std::vector<std::uint32_t>{0});
}

TEST_F(SerialChannelTest, TwoThousandBytesInHexadecimalModeGiveSixThousandCharacters) {
    click(1056);
    openPort();
    QByteArray data;
    for (int i = 0; i < 2000; ++i)
        data.append(static_cast<char>(i % 251));
    ASSERT_TRUE(pty.write(data));
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "2000"; }));
    QByteArray hex;
    AppendHexPairs(hex, data.constData(), data.size());
    EXPECT_EQ(receiveArea().length(), 6000);
    EXPECT_EQ(receiveArea().bytes(), hex);
}

TEST_F(SerialChannelTest, StoppedDisplayStillCountsAndClearRestartsTheMarks) {
    openPort();
    click(1057); // "停止显示"
    EXPECT_FALSE(IsControlEnabled(1056));
    ASSERT_TRUE(pty.write("dropped"));
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "7"; }));
    EXPECT_EQ(receiveArea().length(), 0);
    click(1057);
    ASSERT_TRUE(pty.write("ab"));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 2; }));
    click(1039); // "清空显示"
    EXPECT_EQ(receiveArea().length(), 0);
    ASSERT_TRUE(pty.write(QByteArray("\x00z", 2)));
    ASSERT_TRUE(waitFor([&] { return receiveArea().length() == 2; }));
    EXPECT_EQ(ZeroMarksOf(1011)->positions(), std::vector<std::uint32_t>{0});
    click(1071); // "清除"
    EXPECT_EQ(counter(1074), "0");
    EXPECT_EQ(counter(1077), "0");
}

TEST_F(SerialChannelTest, CountersWrapAsUnsigned32BitNumbers) {
    SerialRecvCount().add(4294967295u);
    openPort();
    ASSERT_TRUE(pty.write("x"));
    ASSERT_TRUE(waitFor([&] { return counter(1074) == "0"; })) << counter(1074).toStdString();
}

TEST_F(SerialChannelTest, ClosingWhileDataFlowsEndsTheThreadAndKeepsTheCounters) {
    openPort();
    std::atomic<bool> flooding{true};
    // Writes whatever the line takes, never waiting for room: once the port is closed nobody
    // reads the other side, and a waiting writer would never end.
    std::thread writer([&] {
        const QByteArray chunk(300, 'f');
        while (flooding.load())
            if (::write(pty.masterFd(), chunk.constData(), chunk.size()) <= 0)
                QThread::usleep(200);
    });
    ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() > 3000; }));
    click(1009);
    EXPECT_FALSE(SerialPortIsOpen());
    const std::uint32_t atClose = SerialRecvCount().value();
    const qsizetype shownAtClose = receiveArea().length();
    // Every counted byte was shown: the chunk in hand was finished before the thread left.
    EXPECT_EQ(static_cast<qsizetype>(atClose), shownAtClose);
    EXPECT_EQ(counter(1074), QString::number(atClose));
    QThread::msleep(50);
    QApplication::processEvents();
    EXPECT_EQ(SerialRecvCount().value(), atClose); // no thread reads any more
    flooding.store(false);
    writer.join();
    pty.readAvailable(50);

    openPort(); // a fresh thread, the same totals
    ASSERT_TRUE(pty.write("more"));
    EXPECT_TRUE(waitFor([&] { return SerialRecvCount().value() == atClose + 4; }));
}

// Numbered lines "00000000 ...\r\n" of 32 bytes, lines first..first+count-1.
QByteArray numberedLines(int first, int count) {
    QByteArray out;
    out.reserve(count * 32);
    for (int i = first; i < first + count; ++i)
        out += QByteArray::number(i).rightJustified(8, '0') + " numbered line of text.\r\n";
    return out;
}

TEST_F(SerialChannelTest, AFullQueueHoldsTheReceiveThreadBackAndLosesNothing) {
    openPort();
    const QByteArray data = numberedLines(0, (kReceiveQueueBytes + (1 << 20)) / 32);
    std::atomic<qsizetype> written{0};
    std::thread writer([&] {
        for (qsizetype at = 0; at < data.size(); at += 4096) {
            const QByteArray piece = data.mid(at, 4096);
            pty.write(piece);
            written.fetch_add(piece.size());
        }
    });
    // The window does not drain: the queue fills, then the receive thread waits, and the line
    // holds the writer back.
    ReceiveQueue& queue = ReceiveQueueOf(SerialReceiveChannel());
    QElapsedTimer t;
    t.start();
    while (!queue.pusherWaiting() && t.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_TRUE(queue.pusherWaiting());
    EXPECT_LE(queue.queuedBytes(), kReceiveQueueBytes);
    EXPECT_LT(written.load(), data.size());
    EXPECT_LT(SerialRecvCount().value(), static_cast<std::uint32_t>(data.size()));

    ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() == data.size(); }, 60000));
    writer.join();
    click(1009); // the close shows whatever was still queued
    EXPECT_EQ(counter(1074), QString::number(data.size()));
    // The area kept the newest lines, from a whole line on.
    const QByteArray shown = receiveArea().bytes();
    ASSERT_GT(shown.size(), receiveArea().textLimit() / 2);
    EXPECT_TRUE(data.endsWith(shown));
    EXPECT_EQ(data.at(data.size() - shown.size() - 1), '\n');
}

// 10 MB of numbered lines, each with a zero byte, through the port in text and in hexadecimal:
// every byte is counted, the area holds the newest lines from a whole one on, and what it holds
// converts to hexadecimal and back exactly.
TEST_F(SerialChannelTest, TenMegabytesOfNumberedLinesKeepTheNewestInOrderInBothModes) {
    const int lineCount = 10'000'000 / 32;
    QByteArray data;
    data.reserve(lineCount * 32);
    for (int i = 0; i < lineCount; ++i)
        data += QByteArray::number(i).rightJustified(8, '0') +
                QByteArray(" zero \0 numbered line.\r\n", 24);
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hexadecimal" : "text");
        click(1039); // "清空显示"
        if (IsControlChecked(1056) != hex)
            click(1056);
        ResetSerialCounters();
        openPort();
        std::thread writer([&] {
            for (qsizetype at = 0; at < data.size(); at += 4096)
                pty.write(data.mid(at, 4096));
        });
        ASSERT_TRUE(waitFor([&] { return SerialRecvCount().value() == data.size(); }, 120000));
        writer.join();
        click(1009); // the close shows whatever was still queued
        EXPECT_EQ(counter(1074), QString::number(data.size()));

        QByteArray held = receiveArea().bytes();
        if (hex) {
            EXPECT_TRUE(QByteArray("0123456789ABCDEF ").contains(held.at(0)));
            ZeroMarkList none;
            QByteArray asText;
            HexTextToBytes(held, none, [&](const QByteArray& b) { asText += b; });
            // Back to the received bytes: every marked position held a zero byte.
            for (std::uint32_t p : none.positions())
                asText[p] = '\0';
            held = asText;
        } else {
            for (std::uint32_t p : ZeroMarksOf(1011)->positions())
                held[p] = '\0';
        }
        ASSERT_GT(held.size(), kPlainTextLimit / 2);
        EXPECT_EQ(held.size() % 32, 0);
        EXPECT_TRUE(data.endsWith(held)); // the newest lines in order, the first one whole
        EXPECT_EQ(held.count('\0'), held.size() / 32);

        // A conversion of what the area holds gives exactly those bytes, zero bytes included.
        const QByteArray before = receiveArea().bytes();
        click(1056);
        click(1056);
        EXPECT_EQ(receiveArea().bytes(), before);
    }
}

} // namespace
} // namespace serialtest
