#include "linkterm/datapath/receive_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace linkterm {
namespace {

TEST(ReceiveQueue, AsksForOneDrainWhileNotEmptyAndKeepsTheOrder) {
    ReceiveQueue queue(1024);
    EXPECT_TRUE(queue.push("ab", 2)); // idle: the caller posts a drain
    EXPECT_FALSE(queue.push("cd", 2));
    EXPECT_FALSE(queue.requestDrain()); // one is pending already
    EXPECT_EQ(queue.take(100), "abcd");
    EXPECT_FALSE(queue.push("e", 1)); // came before the drain ended: the same drain takes it
    EXPECT_FALSE(queue.finishDrain());
    EXPECT_EQ(queue.take(100), "e");
    EXPECT_TRUE(queue.finishDrain());
    EXPECT_TRUE(queue.requestDrain()); // idle again: a counted chunk asks for a new drain
    EXPECT_TRUE(queue.finishDrain());
    EXPECT_TRUE(queue.push("f", 1));
}

TEST(ReceiveQueue, TakesWholePiecesUpToTheAskedSize) {
    ReceiveQueue queue(1 << 20);
    const QByteArray big(70 * 1024, 'x'); // above the size up to which chunks are joined
    queue.push(big.constData(), big.size());
    queue.push("tail", 4);
    EXPECT_EQ(queue.take(1024), big); // one piece is taken whole even when larger
    EXPECT_EQ(queue.take(1024), "tail");
    EXPECT_EQ(queue.queuedBytes(), 0);
}

// Each chunk keeps its read time, whether it was joined to the piece before it or taken
// together with other pieces; chunks read at the same time are one run.
TEST(ReceiveQueue, EveryChunkKeepsItsReadTimeThroughJoinsAndTakes) {
    ReceiveQueue queue(1 << 20);
    const QByteArray big(20 * 1024, 'x'); // a piece of its own
    queue.push("ab", 2, 10);
    queue.push("cd", 2, 10);
    queue.push("e", 1, 15);
    queue.push(big.constData(), big.size(), 16);
    queue.push("f", 1, 40);
    const TimedBytes first = queue.takeTimed(4);
    EXPECT_EQ(first.bytes, "abcde");
    using Arrivals = std::vector<std::pair<qsizetype, platform::Tick>>;
    const auto arrivals = [](const TimedBytes& t) {
        Arrivals out;
        for (const Arrival& a : t.arrivals)
            out.emplace_back(a.offset, a.at);
        return out;
    };
    EXPECT_EQ(arrivals(first), (Arrivals{{0, 10}, {4, 15}}));
    const TimedBytes rest = queue.takeTimed(1 << 20);
    EXPECT_EQ(rest.bytes, big + "f");
    EXPECT_EQ(arrivals(rest), (Arrivals{{0, 16}, {big.size(), 40}}));
}

TEST(ReceiveQueue, AFullQueueHoldsThePusherUntilThereIsRoom) {
    ReceiveQueue queue(8);
    queue.push("12345678", 8);
    std::atomic<bool> pushed{false};
    std::thread pusher([&] {
        queue.push("9", 1);
        pushed.store(true);
    });
    while (!queue.pusherWaiting())
        std::this_thread::yield();
    EXPECT_FALSE(pushed.load());
    EXPECT_EQ(queue.take(4), "12345678");
    pusher.join();
    EXPECT_TRUE(pushed.load());
    EXPECT_EQ(queue.take(4), "9");
}

TEST(ReceiveQueue, AnAbandonedQueueReleasesAndDropsWithoutWaiting) {
    ReceiveQueue queue(4);
    queue.push("1234", 4);
    std::thread pusher([&] { EXPECT_FALSE(queue.push("5", 1)); });
    while (!queue.pusherWaiting())
        std::this_thread::yield();
    queue.abandon();
    pusher.join();
    EXPECT_FALSE(queue.push("6789", 4));
    EXPECT_FALSE(queue.requestDrain());
    EXPECT_EQ(queue.queuedBytes(), 0);
}

} // namespace
} // namespace linkterm
