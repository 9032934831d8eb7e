/*
 * Drives the piecewise send, and the channel that runs sends, against in-memory destinations. A
 * WriteCall returns how many bytes it took, 0 for none this time or -1 for a lost destination, and
 * the send goes on from that number; the plan gives the piece size and is told the counts. The
 * send tests run on the calling thread. The two channel tests hand a body to SenderChannel, which
 * runs it on another thread, so they share atomics or a mutex-guarded log with it. The remaining
 * tests cover the preparation of the bytes and of the interval.
 */
#include "linkterm/datapath/sender.h"

#include "linkterm/datapath/zero_marks.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace linkterm {
namespace {

// The callables made here capture this, so a Recorder must outlive the send that uses them.
struct Recorder {
    std::vector<QByteArray> writes;
    std::vector<std::uint32_t> counted;
    int takeAtMost = 1 << 30;
    int zeroWritesFirst = 0;

    WriteCall write() {
        return [this](const char* d, int n) {
            if (zeroWritesFirst > 0) {
                --zeroWritesFirst;
                // A refused write is logged as an empty entry, so tests can see the attempt in
                // writes while counted gets nothing for it.
                writes.push_back(QByteArray());
                return 0;
            }
            const int taken = std::min(n, takeAtMost);
            writes.push_back(QByteArray(d, taken));
            return taken;
        };
    }
    SendPlan plan(int chunk) {
        return SendPlan{chunk, [this](std::uint32_t c) { counted.push_back(c); }, [](unsigned) {}};
    }
};

TEST(SendInPieces, A1000ByteTextGoesOutAs512And488) {
    Recorder r;
    SendRun run;
    const QByteArray data(1000, 'x');
    EXPECT_EQ(SendInPieces(data, false, r.write(), r.plan(512), run), 1000);
    ASSERT_EQ(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[0].size(), 512);
    EXPECT_EQ(r.writes[1].size(), 488);
    EXPECT_EQ(r.counted, (std::vector<std::uint32_t>{512, 488}));
}

TEST(SendInPieces, TheNewLineGoesFirstAndAnEmptyTextSendsNothing) {
    Recorder r;
    SendRun run;
    SendInPieces("data", true, r.write(), r.plan(512), run);
    ASSERT_EQ(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[0], "\r\n");
    EXPECT_EQ(r.writes[1], "data");
    EXPECT_EQ(r.counted, (std::vector<std::uint32_t>{2, 4}));

    Recorder empty;
    SendInPieces("", true, empty.write(), empty.plan(512), run);
    SendInPieces("", false, empty.write(), empty.plan(512), run);
    EXPECT_TRUE(empty.writes.empty());
    EXPECT_TRUE(empty.counted.empty());
}

// The counter counts what the device took: a line break that was refused, taken in part, or
// failed is counted as such, and a failed one sends no data after it.
TEST(SendInPieces, TheNewLineIsCountedAsTheDeviceTookIt) {
    Recorder partial;
    partial.takeAtMost = 1;
    // The first offer is refused and later ones take one byte, which gives the entries "", CR, LF,
    // a, b. The counter adds up to 4, but the call returns 2 because its result leaves out the
    // line break before the data.
    partial.zeroWritesFirst = 1;
    SendRun run;
    EXPECT_EQ(SendInPieces("ab", true, partial.write(), partial.plan(512), run), 2);
    EXPECT_EQ(partial.writes, (std::vector<QByteArray>{"", "\r", "\n", "a", "b"}));
    EXPECT_EQ(partial.counted, (std::vector<std::uint32_t>{1, 1, 1, 1}));

    std::vector<std::uint32_t> counted;
    int writes = 0;
    const WriteCall gone = [&](const char*, int) {
        ++writes;
        return -1;
    };
    const SendPlan plan{512, [&](std::uint32_t c) { counted.push_back(c); }, [](unsigned) {}};
    EXPECT_EQ(SendInPieces("data", true, gone, plan, run), 0);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(counted.empty());
}

TEST(SendInPieces, PartialAndRefusedWritesContinueWhereTheyStopped) {
    Recorder r;
    r.takeAtMost = 300;
    r.zeroWritesFirst = 2;
    SendRun run;
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data.append(static_cast<char>(i));
    EXPECT_EQ(SendInPieces(data, false, r.write(), r.plan(512), run), 1000);
    QByteArray joined;
    for (const auto& w : r.writes)
        joined.append(w);
    EXPECT_EQ(joined, data);
    // After a partial write the next offer is again up to 512 bytes from the point reached, not
    // just the rest of the old piece. From 1000 bytes, 300 are taken and 700 remain, then 400,
    // then 100. Finishing the old piece first would have given 300, 212, 300, 188.
    EXPECT_EQ(r.counted, (std::vector<std::uint32_t>{300, 300, 300, 100}));
}

TEST(SendInPieces, AStoppedRunEndsAfterThePieceInHand) {
    Recorder r;
    SendRun run;
    int writes = 0;
    const WriteCall write = [&](const char*, int n) {
        if (++writes == 2)
            run.stop();
        return n;
    };
    // The stop comes inside the second write, and the bytes that write took still count: 2 pieces
    // of 128 make 256 of the 1280.
    EXPECT_EQ(SendInPieces(QByteArray(1280, 'a'), false, write, r.plan(128), run), 256);
}

TEST(BuildSendData, ParsesHexOrRepairsMarkedZeros) {
    ZeroMarkList marks;
    AppendZeroMark(marks, 1);
    AppendZeroMark(marks, 3); // now an 'x': left alone
    AppendZeroMark(marks, 9); // beyond the text
    // The literals are split because a hex escape would otherwise swallow the following b as
    // another digit, and the length 5 is given because the expected text holds a zero byte. The
    // mark at 1 turns that 07 back into 00, while the 07 at position 4 has no mark and stays a
    // real 07.
    EXPECT_EQ(BuildSendData(QByteArray("a\x07"
                                       "b"
                                       "x\x07",
                                       5),
                            false, &marks),
              QByteArray("a\x00"
                         "bx\x07",
                         5));
    EXPECT_EQ(BuildSendData("31 32", true, &marks), "12");
}

TEST(ReadInterval, TakesTheNumberAtTheStartOfSevenCharacters) {
    // The cut to seven characters comes before the number is read, so "12345678" gives 1234567.
    // Text without a leading number gives 0, and a negative number is passed on as it is.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"500", 500},          {"", 0},    {"abc", 0}, {"12ms", 12},
                 {"12345678", 1234567}, {"-5", -5}, {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadInterval(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SenderChannel, AStopWakesTheRunOutOfALongPause) {
    SenderChannel channel;
    std::atomic<int> sends{0};
    channel.start([&](SendRun& run) {
        // The body sends before it pauses, so one send is certain. The pause is ten minutes long,
        // so the test can finish promptly only if the stop cuts it short, and pause must then
        // return false or a second send would be counted.
        do
            ++sends;
        while (run.pause(600000));
    });
    // Stopping before the first send would not show that a run at work can be woken.
    while (sends.load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(channel.sending());
    channel.stop();
    EXPECT_FALSE(channel.sending());
    channel.shutdown([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    EXPECT_EQ(sends.load(), 1);
}

// A start while the stopped run is still inside its pause: the new run sends only after the
// old one has left, so the channel never has two senders.
TEST(SenderChannel, ARestartDuringThePauseNeverLeavesTwoSenders) {
    SenderChannel channel;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::mutex order;
    std::vector<int> log;
    // The id is captured by value because the parameter is gone once body returns. The rest is
    // captured by reference, so the channel must be shut down before these locals go.
    auto body = [&](int id) {
        // A run counts as on the channel from its start to its end, pauses included.
        return [&, id](SendRun& run) {
            const int now = ++inside;
            int seen = mostInside.load();
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once the stored maximum is at least now.
            while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
            }
            do {
                // The guard's scope ends before the loop condition is evaluated, so the lock is
                // not held during the pause. Otherwise the polling loops below would block for as
                // long as the run pauses.
                std::lock_guard lock(order);
                log.push_back(id);
            } while (run.pause(10000));
            --inside;
        };
    };
    channel.start(body(1));
    // Run 1 must have logged before it is stopped, which fixes 1 as the first entry and lets the
    // next loop call back() on a log that is not empty.
    while (true) {
        std::lock_guard lock(order);
        if (!log.empty())
            break;
    }
    channel.stop();
    channel.start(body(2));
    channel.start(body(3)); // a second restart at once
    while (true) {
        {
            std::lock_guard lock(order);
            if (log.back() == 3)
                break;
        }
        std::this_thread::yield();
    }
    channel.shutdown([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    // Two runs overlapping at any moment between their first and last step would have left 2 here.
    EXPECT_EQ(mostInside.load(), 1);
    // Run 2 may have sent once before run 3 stopped it, never after run 3 began.
    EXPECT_TRUE(log == (std::vector<int>{1, 3}) || log == (std::vector<int>{1, 2, 3}))
        << testing::PrintToString(log);
}

} // namespace
} // namespace linkterm
