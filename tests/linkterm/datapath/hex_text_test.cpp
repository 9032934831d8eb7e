/*
 * Checks the conversions between bytes and hexadecimal text: parsing hex, formatting bytes in
 * batches, and turning a whole text area into hex and back. The area cases run ConvertArea on a
 * FakeArea together with a ZeroMarkList, because a zero byte stands in the text as 0x07 and only
 * the list tells it from a real 0x07. Text and marks therefore have to agree before a conversion
 * to hex, and a conversion to text rebuilds the marks.
 */
#include "linkterm/datapath/hex_text.h"

#include "fake_area.h"

#include <gtest/gtest.h>

namespace linkterm {
namespace {

QByteArray allBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

TEST(ParseHexText, ReadsTheTextAsTheSendPathParsesIt) {
    // A token gives one byte from its first two characters: "123" is 12 and the 3 is lost. A lone
    // digit is the low half, and a character that is no hex digit counts as 0, so "G1" is 01. A
    // line break does not split tokens, so CD is lost in "AB\r\nCD".
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"01 02 03", QByteArray("\x01\x02\x03", 3)},
        {"1 2 3", QByteArray("\x01\x02\x03", 3)},
        {"123", QByteArray("\x12", 1)},
        {"1234 56", QByteArray("\x12\x56", 2)},
        {"A", QByteArray("\x0A", 1)},
        {"ZZ", QByteArray("\x00", 1)},
        {"G1", QByteArray("\x01", 1)},
        {"  AB  ", QByteArray("\xAB", 1)},
        {"AB\r\nCD", QByteArray("\xAB", 1)},
        {"ab cD", QByteArray("\xAB\xCD", 2)},
        {"", QByteArray()},
        {"    ", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexText(c.text).toHex(' '), c.bytes.toHex(' ')) << '"' << c.text << '"';
}

TEST(FormatHexBatches, GoesOutInBatchesOf4098CharactersThatJoinToTheWholeText) {
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes.append(static_cast<char>(i * 7));
    std::vector<QByteArray> batches;
    FormatHexBatches(bytes.constData(), bytes.size(),
                     [&](const QByteArray& b) { batches.push_back(b); });
    // Each byte takes three characters, so 2000 bytes make 6000. The first batch holds 1366 whole
    // bytes (4098 / 3), the second the other 634 (1902 / 3); no pair is split between them.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].size(), 4098);
    EXPECT_EQ(batches[1].size(), 1902);
    QByteArray whole;
    AppendHexPairs(whole, bytes.constData(), bytes.size());
    EXPECT_EQ(batches[0] + batches[1], whole);
    EXPECT_EQ(whole.left(12), "00 07 0E 15 ");
}

TEST(ConvertArea, KeepsEveryByteValueThroughHexAndBack) {
    FakeArea area;
    ZeroMarkList marks;
    // Zero bytes stand in the text as marked 0x07 characters, as the display puts them.
    QByteArray text = allBytes() + allBytes();
    text[0] = '\x07';
    AppendZeroMark(marks, 0);
    text[256] = '\x07';
    AppendZeroMark(marks, 256);
    area.text = text;

    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_EQ(area.limit, kHexTextLimit);
    ASSERT_EQ(area.text.size(), 512 * 3);
    EXPECT_EQ(area.text.left(24), "00 01 02 03 04 05 06 07 ");
    // Byte 256, the second marked zero, starts at character 768.
    EXPECT_EQ(area.text.mid(256 * 3, 6), "00 01 ");
    for (qsizetype s : area.appends)
        EXPECT_LE(s, 4098);

    ConvertArea(area, marks, AreaDirection::ToText);
    EXPECT_EQ(area.limit, kPlainTextLimit);
    EXPECT_EQ(area.text, text);
    // The real 0x07 bytes at offsets 7 and 263 must not appear here.
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{0, 256}));
}

TEST(ConvertArea, OnlyMarkedBellsTurnIntoZero) {
    FakeArea area;
    ZeroMarkList marks;
    // The literal is split because \x07B would be read as one escape.
    area.text = QByteArray("A\x07"
                           "B\x07",
                           4);
    AppendZeroMark(marks, 1);
    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_EQ(area.text, "41 00 42 07 ");
}

TEST(ConvertArea, ReadsTokensBetweenAnyNumberOfSpaces) {
    const struct {
        const char* hex;
        QByteArray text;
    } cases[] = {
        {"41  42", "AB"},
        {"   41 42   ", "AB"},
        {"4142 x5 7", QByteArray("A\x07\x07", 3)}, // after two digits the rest is ignored
        {"\n61 6a", "aj"},
        {"", ""},
    };
    // Only the text is compared, not the marks, so a 07 expected here may be a real 0x07 or a
    // shown zero.
    for (const auto& c : cases) {
        FakeArea area;
        ZeroMarkList marks;
        area.text = c.hex;
        ConvertArea(area, marks, AreaDirection::ToText);
        EXPECT_EQ(area.text, c.text) << '"' << c.hex << '"';
    }
}

TEST(ConvertArea, MarksZerosAtTheirOffsetInTheWholeTextAcrossBatches) {
    FakeArea area;
    ZeroMarkList marks;
    AppendZeroMark(marks, 3); // an old mark goes: the list is rebuilt
    QByteArray hex;
    for (int i = 0; i < 5000; ++i)
        hex.append(i % 1000 == 999 ? "00 " : "31 ");
    area.text = hex;
    ConvertArea(area, marks, AreaDirection::ToText);
    ASSERT_EQ(area.text.size(), 5000);
    EXPECT_EQ(area.appends, (std::vector<qsizetype>{4096, 904}));
    // 4999 lies in the second batch, at 903 there: the mark has to include the 4096 characters
    // already appended.
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{999, 1999, 2999, 3999, 4999}));
    EXPECT_EQ(area.text[4999], '\x07');
}

} // namespace
} // namespace linkterm
