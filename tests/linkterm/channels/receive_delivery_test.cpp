// Delivery of received chunks through the real dialog, for both channels at once, without a
// device: each receive thread is played by a thread that calls DeliverReceived.

#include "linkterm/channels/area_commands.h"
#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

// Gives each test a newly built main dialog with the shell and receive-area handlers registered,
// and takes both away again afterwards.
struct DeliveryTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        ClearDispatch();
        RegisterShellCommands();
        RegisterReceiveAreaCommands();
        dialog = CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
        // Counters and zero marks start empty because the tests compare exact totals; anything
        // left by an earlier test would spoil a count of 7 or of 3000 marks.
        ResetSerialCounters();
        ResetNetCounters();
        ClearZeroMarks(*ZeroMarksOf(1011));
        ClearZeroMarks(*ZeroMarksOf(1018));
    }
    void TearDown() override {
        // Both channels are drained while the dialog and its areas still exist, so no delivered
        // chunk is left over for the next test.
        DrainReceivedNow(SerialReceiveChannel());
        DrainReceivedNow(NetReceiveChannel());
        dialog.reset();
        ClearDispatch();
    }
    AreaText& area(int id) { return *dynamic_cast<AreaText*>(Control(id)); }
};

// A line is the tag, its decimal index, a zero byte, CR and LF. The length 3 is given because the
// literal starts with a zero. For 3000 lines that makes 10890 digits and 12000 other bytes, 22890
// in all.
QByteArray linesOf(char tag, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += tag + QByteArray::number(i) + QByteArray("\0\r\n", 3);
    return out;
}

TEST_F(DeliveryTest, BothChannelsDeliverWithoutWaitingForTheWindowAndKeepTheirOwnData) {
    const QByteArray serial = linesOf('s', 3000), net = linesOf('n', 3000);
    std::atomic<int> finished{0};
    // Each thread delivers in chunks as its receive loop would (512 and 4096 bytes a read), while
    // the window runs nothing: a delivery that waited for the window would never finish.
    auto deliver = [&](const ReceiveChannel& channel, const QByteArray& data, int chunk) {
        // chunk is copied because it is a parameter that ends when deliver returns; data refers to
        // the test's own array, which outlives the join.
        return std::thread([&, chunk] {
            for (qsizetype at = 0; at < data.size(); at += chunk) {
                const QByteArray piece = data.mid(at, chunk);
                DeliverReceived(channel, piece.constData(), static_cast<int>(piece.size()));
            }
            finished.fetch_add(1);
        });
    };
    std::thread a = deliver(SerialReceiveChannel(), serial, 512);
    std::thread b = deliver(NetReceiveChannel(), net, 4096);
    // Allows at least ten seconds, 20000 pauses of 500 microseconds; usleep handles no events, so
    // the window stays idle throughout.
    for (int i = 0; i < 20000 && finished.load() < 2; ++i)
        QThread::usleep(500);
    EXPECT_EQ(finished.load(), 2);
    a.join();
    b.join();
    EXPECT_EQ(SerialRecvCount().value(), serial.size());
    EXPECT_EQ(NetRecvCount().value(), net.size());
    EXPECT_EQ(area(1011).length(), 0); // nothing shown before the window drains

    ASSERT_TRUE(QTest::qWaitFor([&] { return area(1018).length() == net.size(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area(1011).length() == serial.size(); }));
    // The area holds 07 in place of each zero, one byte for one, so lengths still match the raw
    // data.
    QByteArray shownSerial = serial, shownNet = net;
    EXPECT_EQ(area(1011).bytes(), shownSerial.replace('\0', '\x07'));
    EXPECT_EQ(area(1018).bytes(), shownNet.replace('\0', '\x07'));
    EXPECT_EQ(ZeroMarksOf(1018)->positions().size(), 3000u);
    EXPECT_EQ(GetControlText(1074), QString::number(serial.size()));
    EXPECT_EQ(GetControlText(1075), QString::number(net.size()));
}

TEST_F(DeliveryTest, StoppedDisplayCountsAndDropsAndHexadecimalFollowsTheBox) {
    SetControlChecked(1061, true); // "停止显示" of the network side
    std::thread([] { DeliverReceived(NetReceiveChannel(), "dropped", 7); }).join();
    // The count is awaited first: without it the area could be empty merely because the window had
    // not yet handled the delivery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetControlText(1075) == "7"; }));
    EXPECT_EQ(area(1018).length(), 0);
    SetControlChecked(1061, false);
    SetControlChecked(1060, true);
    SetAreaHex(1018, true);
    EXPECT_TRUE(AreaShowsHex(NetReceiveChannel())); // what the capture reads on its thread
    EXPECT_FALSE(AreaShowsHex(SerialReceiveChannel()));
    std::thread([] { DeliverReceived(NetReceiveChannel(), "\x01\x02", 2); }).join();
    // Two bytes become six characters: two digits and a space for each, the last included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area(1018).length() == 6; }));
    EXPECT_EQ(area(1018).bytes(), "01 02 ");
}

} // namespace
} // namespace linkterm
