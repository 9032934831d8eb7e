#include "linkterm/datapath/timed_display.h"

#include "tests/linkterm/datapath/fake_area.h"

#include <gtest/gtest.h>

namespace linkterm {
namespace {

TEST(FrameGap, IsThreeAndAHalfCharactersAtTheRateInWholeMilliseconds) {
    const struct {
        int baud;
        platform::Tick ms;
    } cases[] = {{1200, 33}, {9600, 5}, {19200, 3}, {115200, 2}, {256000, 2}, {0, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(SerialFrameGapMs(c.baud), c.ms) << c.baud;
}

TEST(FrameSplitter, AFrameStartsAfterTheGapAlsoAcrossMidnight) {
    FrameSplitter splitter;
    EXPECT_FALSE(splitter.startsFrame(1000, 5)); // the first data
    EXPECT_FALSE(splitter.startsFrame(1004, 5));
    EXPECT_TRUE(splitter.startsFrame(1009, 5));
    FrameSplitter late;
    late.startsFrame(86'399'998, 5);
    EXPECT_FALSE(late.startsFrame(1, 5)); // 3 ms later, after midnight
    EXPECT_TRUE(late.startsFrame(6, 5));
}

// The bytes go in as without times (zeros marked the same); the area is told each chunk's time.
TEST(ShowTimedIn, HandsEachChunkItsTimeAndBreaksOnlyWhereAFrameStarts) {
    struct TimedArea : FakeArea {
        std::vector<qsizetype> breaks;
        std::vector<std::pair<qsizetype, std::uint32_t>> times;
        void breakLine() override { breaks.push_back(text.size()); }
        void setArrivalTime(std::uint32_t ms) override { times.emplace_back(text.size(), ms); }
    };
    const TimedBytes piece{QByteArray("ab\0cdef", 7), {{0, 100}, {3, 101}, {5, 120}}};
    for (const bool hex : {false, true}) {
        TimedArea area;
        ZeroMarkList marks;
        FrameSplitter splitter;
        ShowTimedIn(area, marks, hex, piece, 0, {true, false, 5}, splitter);
        const std::uint32_t k = hex ? 3 : 1;
        EXPECT_EQ(area.text, hex ? QByteArray("61 62 00 63 64 65 66 ") : QByteArray("ab\acdef"));
        EXPECT_EQ(area.breaks, std::vector<qsizetype>{5 * k});
        using Times = std::vector<std::pair<qsizetype, std::uint32_t>>;
        EXPECT_EQ(area.times, (Times{{0, 100}, {3 * k, 101}, {5 * k, 120}}));
    }
    TimedArea area; // from a byte inside the piece (after a drop): the time of that chunk
    ZeroMarkList marks;
    FrameSplitter splitter;
    ShowTimedIn(area, marks, false, piece, 4, {false, true, 5}, splitter);
    EXPECT_EQ(area.text, "def");
    EXPECT_TRUE(area.breaks.empty()); // frames off: stamps alone break no text line
    using Times = std::vector<std::pair<qsizetype, std::uint32_t>>;
    EXPECT_EQ(area.times, (Times{{0, 101}, {1, 120}}));
}

} // namespace
} // namespace linkterm
