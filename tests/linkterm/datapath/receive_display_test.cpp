#include "linkterm/datapath/receive_display.h"

#include "linkterm/datapath/area_trim.h"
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

TEST(TrimCut, LetsWholeLinesGoOrCutsALongLineAtACharacter) {
    const QByteArray longLine = QByteArray(70 * 1024, 'x') + "\nend";
    struct Case {
        QByteArray text;
        qsizetype atLeast;
        bool hex;
        qsizetype cut;
    } cases[] = {
        {"one\r\ntwo\r\nthree", 1, false, 5},  // the whole first line, its CR LF included
        {"one\r\ntwo\r\nthree", 5, false, 5},  // already at a line start
        {"one\r\ntwo\r\nthree", 6, false, 10}, // inside the second line: it goes too
        {"one\r\ntwo\r\nthree", 0, false, 0},  // nothing asked
        {"one\r\ntwo", 99, false, 8},          // beyond the end: everything
        {"ab\xE4\xB8\xAD"
         "cd",
         3, false, 5},                      // no line break: after the whole character
        {longLine, 10, false, 10},          // the next line starts too far away
        {"41 0A 42 43 0A 44 ", 1, true, 6}, // right after the pair 0A
        {"41 0A 42 43 0A 44 ", 7, true, 15},
        {"41 42 43 44 ", 4, true, 6}, // no 0A: at the next pair
        {"30 A0 41 ", 1, true, 3},    // "0 A" across two pairs is no line break
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimCut(c.text, c.atLeast, c.hex), c.cut)
            << c.text.left(40).toStdString() << " at least " << c.atLeast;
}

TEST(FirstLineStart, AfterTheFirstLineBreakOrAtTheFirstCharacter) {
    EXPECT_EQ(FirstLineStart("ine\r\nnext\n"), 5);
    EXPECT_EQ(FirstLineStart("\nx"), 1);
    EXPECT_EQ(FirstLineStart("\xB8\xAD"
                             "abc"),
              2); // the tail of a character is no character
    EXPECT_EQ(FirstLineStart(QByteArray(70 * 1024, 'x') + "\n"), 0);
}

// Lines "NNN\0...\r\n" with a zero byte in each, numbered from first.
QByteArray linesWithZeros(int first, int count) {
    QByteArray out;
    for (int i = first; i < first + count; ++i)
        out += QByteArray::number(i).rightJustified(4, '0') + QByteArray("\0z\r\n", 4);
    return out;
}

TEST(ShowReceived, AFullAreaLetsItsOldestWholeLinesGoAndMovesTheMarks) {
    FakeArea area;
    area.limit = 160; // 20 lines of 8 bytes; a trim leaves 10 bytes free
    ZeroMarkList marks;
    for (int i = 0; i < 30; ++i)
        show(area, marks, false, linesWithZeros(i, 1));
    EXPECT_TRUE(area.dropped);
    ASSERT_LE(area.text.size(), area.limit);
    // The newest lines, in order, the first one whole.
    QByteArray expected = linesWithZeros(30 - area.text.size() / 8, area.text.size() / 8);
    expected.replace('\0', '\x07');
    EXPECT_EQ(area.text, expected);
    std::vector<std::uint32_t> zeroAt;
    for (std::uint32_t p = 4; p < area.text.size(); p += 8)
        zeroAt.push_back(p);
    EXPECT_EQ(marks.positions(), zeroAt);
    // What it holds converts exactly, and the note that older data went stays.
    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_TRUE(area.text.startsWith("30 30 "));
    EXPECT_TRUE(area.text.contains(" 00 7A 0D 0A "));
    ConvertArea(area, marks, AreaDirection::ToText);
    EXPECT_EQ(area.text, expected);
    EXPECT_EQ(marks.positions(), zeroAt);
    EXPECT_TRUE(area.dropped);
}

TEST(ShowReceived, AChunkLargerThanTheAreaShowsItsNewestLinesInBothModes) {
    const QByteArray chunk = linesWithZeros(0, 100); // 800 bytes
    for (bool hex : {false, true}) {
        FakeArea area;
        area.limit = hex ? 480 : 160;
        ZeroMarkList marks;
        show(area, marks, hex, "old\n");
        show(area, marks, hex, chunk);
        EXPECT_TRUE(area.dropped);
        const qsizetype lines = area.text.size() / (hex ? 24 : 8);
        ASSERT_GT(lines, 0);
        QByteArray tail = linesWithZeros(100 - static_cast<int>(lines), static_cast<int>(lines));
        QByteArray expected;
        if (hex)
            AppendHexPairs(expected, tail.constData(), tail.size());
        else
            expected = tail.replace('\0', '\x07');
        EXPECT_EQ(area.text, expected) << "hex " << hex;
        if (!hex) {
            EXPECT_EQ(marks.positions().front(), 4u);
        }
    }
}

} // namespace
} // namespace linkterm
