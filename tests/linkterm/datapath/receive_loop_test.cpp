/*
 * Drives RunReceiveLoop with a scripted source and checks how it reads, hands on chunks and idles.
 * The script also ends the loop: the read after the last arrival clears the running flag and
 * returns 0, so no second thread is needed to stop it.
 */
#include "linkterm/datapath/receive_loop.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace linkterm {
namespace {

// Hands out a script of arrivals; each read takes what the read may take of the next one.
class ScriptedSource : public ReceiveSource {
public:
    ScriptedSource(std::deque<QByteArray> script, std::atomic<bool>& running)
        : script_(std::move(script)), running_(running) {}
    int read(char* buffer, int max) override {
        asked.push_back(max);
        if (script_.empty()) {
            running_.store(false);
            return 0;
        }
        // What does not fit into max stays at the front for the next read. An empty arrival copies
        // nothing and is removed at once, so it acts as exactly one empty read.
        QByteArray& next = script_.front();
        const int n = static_cast<int>(std::min<qsizetype>(max, next.size()));
        std::copy_n(next.constData(), n, buffer);
        next.remove(0, n);
        if (next.isEmpty())
            script_.pop_front();
        return n;
    }
    std::vector<int> asked;

private:
    std::deque<QByteArray> script_;
    std::atomic<bool>& running_;
};

TEST(RunReceiveLoop, ReadsAtMost512AndPausesOnlyAfterAnEmptyRead) {
    std::atomic<bool> running{true};
    // 1200 bytes waiting, then an empty queue, then 3 bytes.
    ScriptedSource source({QByteArray(1200, 'a'), QByteArray(), QByteArray("xyz")}, running);
    std::vector<int> events; // chunk sizes; -1 for a pause
    std::vector<bool> terminated;
    RunReceiveLoop(
        source, running, 512,
        [&](const char* b, int n) {
            events.push_back(n);
            // The byte after the chunk is read here, so even a full 512 byte chunk needs a buffer
            // of at least 513.
            terminated.push_back(b[n] == '\0');
        },
        [&](unsigned ms) {
            EXPECT_EQ(ms, 1u);
            events.push_back(-1);
        });
    // 1200 bytes arrive as 512 + 512 + 176 without a pause between them. The last -1 belongs to
    // the read that cleared the flag: the loop still pauses once before it ends.
    EXPECT_EQ(events, (std::vector<int>{512, 512, 176, -1, 3, -1}));
    EXPECT_EQ(terminated, (std::vector<bool>{true, true, true, true}));
    for (int max : source.asked)
        EXPECT_EQ(max, 512);
}

TEST(RunReceiveLoop, WaitsOnASourceThatCanWaitInsteadOfPausing) {
    struct WaitingSource : ScriptedSource {
        using ScriptedSource::ScriptedSource;
        bool waitForData(unsigned ms) override {
            waits.push_back(ms);
            return true;
        }
        std::vector<unsigned> waits;
    };
    std::atomic<bool> running{true};
    WaitingSource source({QByteArray("a"), QByteArray(), QByteArray("b")}, running);
    std::vector<int> chunks;
    RunReceiveLoop(
        source, running, 512, [&](const char*, int n) { chunks.push_back(n); },
        [](unsigned) { ADD_FAILURE() << "paused"; });
    EXPECT_EQ(chunks, (std::vector<int>{1, 1}));
    // One wait for the empty arrival and one for the read that finds the script used up.
    EXPECT_EQ(source.waits, (std::vector<unsigned>{1, 1}));
}

TEST(RunReceiveLoop, DoesNotReadOnceTheFlagIsClear) {
    std::atomic<bool> running{false};
    ScriptedSource source({QByteArray("never")}, running);
    RunReceiveLoop(
        source, running, 512, [](const char*, int) { ADD_FAILURE(); }, [](unsigned) {});
    EXPECT_TRUE(source.asked.empty());
}

} // namespace
} // namespace linkterm
