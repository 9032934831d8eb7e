#include "linkterm/datapath/receive_display.h"

#include "linkterm/datapath/hex_text.h"

#include "fake_area.h"

#include <gtest/gtest.h>

namespace linkterm {
namespace {

void show(FakeArea& area, ZeroMarkList& marks, bool hex, const QByteArray& bytes) {
    ShowReceivedIn(area, marks, hex, bytes.constData(), bytes.size());
}

TEST(ShowReceived, TextWithAZeroByteShowsTheMarkAndConvertsToTheSameBytes) {
    FakeArea area;
    ZeroMarkList marks;
    show(area, marks, false, QByteArray("\x41\x00\x42", 3));
    EXPECT_EQ(area.text, QByteArray("A\x07"
                                    "B",
                                    3));
    EXPECT_EQ(marks.positions(), std::vector<std::uint32_t>{1});
    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_EQ(area.text, "41 00 42 ");
}

TEST(ShowReceived, MarksCountFromTheEndOfWhatIsShownAndRestartWhenTheAreaWasEmptied) {
    FakeArea area;
    ZeroMarkList marks;
    show(area, marks, false, "abc");
    show(area, marks, false, QByteArray("\x00x\x00", 3));
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{3, 5}));
    area.clear(); // "清空显示"
    show(area, marks, false, QByteArray("\x00", 1));
    EXPECT_EQ(marks.positions(), std::vector<std::uint32_t>{0});
}

TEST(ShowReceived, HexChunksContinueOnOneLineInBatches) {
    FakeArea area;
    area.limit = kHexTextLimit;
    ZeroMarkList marks;
    show(area, marks, true, "\x01\x02");
    show(area, marks, true, "\x03");
    EXPECT_EQ(area.text, "01 02 03 ");
    area.clear();
    area.appends.clear();
    show(area, marks, true, QByteArray(2000, '\x5A'));
    EXPECT_EQ(area.text.size(), 6000);
    EXPECT_EQ(area.appends, (std::vector<qsizetype>{4098, 1902}));
    EXPECT_TRUE(marks.empty());
}

TEST(ShowReceived, AtTheTextLimitTakesWhatFitsAndMarksNothingBeyond) {
    FakeArea area;
    area.limit = 4;
    ZeroMarkList marks;
    show(area, marks, false, QByteArray("ab\x00\x00\x00\x00", 6));
    EXPECT_EQ(area.text, QByteArray("ab\x07\x07", 4));
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{2, 3}));
    show(area, marks, false, QByteArray("\x00", 1));
    EXPECT_EQ(marks.positions().size(), 2u);
}

} // namespace
} // namespace linkterm
