#include "linkterm/datapath/byte_lines.h"

#include <QRandomGenerator>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

TEST(DecodeGlyph, ShowsEveryByteAsACharacterOrAVisibleMark) {
    using K = Glyph::Kind;
    const struct {
        QByteArray bytes;
        K kind;
        char32_t cp;
        int size;
        int cells;
    } cases[] = {
        {"A", K::Char, U'A', 1, 1},
        {"\xE4\xB8\xAD", K::Char, U'中', 3, 2}, // Chinese takes two cells
        {"\xC3\xA9", K::Char, U'é', 2, 1},
        {QByteArray("\x00", 1), K::Mark, 0x2400, 1, 2},
        {"\x07", K::Mark, 0x2407, 1, 2},
        {"\x7F", K::Mark, 0x2421, 1, 2},
        {"\xFF", K::Mark, 0xFFFD, 1, 2},         // never valid in UTF-8
        {"\xC0\x80", K::Mark, 0xFFFD, 1, 2},     // overlong
        {"\xED\xA0\x80", K::Mark, 0xFFFD, 1, 2}, // surrogate
        {"\xE4\x41", K::Mark, 0xFFFD, 1, 2},     // broken sequence: one mark, then 'A'
        {"\r\n", K::Hidden, 0, 1, 0},
        {"\rx", K::Mark, 0x240D, 1, 2}, // a lone CR stays visible
        {"\n", K::Break, 0, 1, 0},
        {"\xC2\x85", K::Mark, 0x85, 2, 2}, // C1 control
    };
    for (const auto& c : cases) {
        Glyph g;
        ASSERT_TRUE(decodeGlyph(c.bytes.constData(), c.bytes.size(), 0, g))
            << c.bytes.toHex().constData();
        EXPECT_EQ(g.kind, c.kind) << c.bytes.toHex().constData();
        EXPECT_EQ(g.codePoint, c.cp) << c.bytes.toHex().constData();
        EXPECT_EQ(g.bytes, c.size) << c.bytes.toHex().constData();
        EXPECT_EQ(g.cells, c.cells) << c.bytes.toHex().constData();
    }
    Glyph g;
    EXPECT_FALSE(decodeGlyph("\xE4\xB8", 2, 0, g)); // may be completed by the next chunk
    EXPECT_FALSE(decodeGlyph("\r", 1, 0, g));
}

QString shownIn(const QByteArray& bytes, TextEncoding encoding) {
    QString out;
    AppendShownText(out, bytes, 0, bytes.size(), nullptr, encoding);
    return out;
}

// GB18030 (GBK and GB2312 within it): its characters of two and four bytes as themselves,
// every byte that starts none as the byte's mark; the same bytes read as UTF-8 for comparison.
TEST(DecodeGlyph, Gb18030ShowsItsCharactersAndMarksBytesThatStartNone) {
    const struct {
        QByteArray bytes;
        const char* gb18030;
        const char* utf8;
    } cases[] = {
        {"\xCE\xC2\xB6\xC8", "温度", "CE¶C8"}, // C2 B6 is the UTF-8 of ¶
        {"\xC4\xE3\xBA\xC3", "你好", "C4E3BAC3"},
        {"T=\xA3\xB2\xA3\xB5\xA1\xE6", "T=２５℃", "T=A3B2A3B5A1E6"},
        {"\x95\x32\x82\x36", "\xF0\xA0\x80\x80", "952826"}, // U+20000
        {"\x81\x30\x81\x30", "80", "810810"},               // U+0080, a C1 control: a mark
        {"\xE4\xB8\xAD", "涓AD", "中"},                     // UTF-8 read as GB18030
        {"A\x80"
         "B\xFF",
         "A80BFF", "A80BFF"},
        {"\xCE \xCE\x7F", "CE CE^?", "CE CE^?"},
        {"\x81\x30 ", "810 ", "810 "}, // a four-byte start that breaks off
        {QByteArray("\xB6\x00\xC8", 3), "B6^@C8", "B6^@C8"},
        {"\xCE\xC2\r\n\xB6\xC8", "温\n度", "CEC2\nB6C8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').constData());
        // A dot after each, so that no last byte waits for a next chunk.
        EXPECT_EQ(shownIn(c.bytes + '.', TextEncoding::Gb18030),
                  QString::fromUtf8(c.gb18030) + '.');
        EXPECT_EQ(shownIn(c.bytes + '.', TextEncoding::Utf8), QString::fromUtf8(c.utf8) + '.');
    }
    // An unfinished sequence at the very end waits for the next chunk, as in UTF-8.
    Glyph g;
    for (const QByteArray& cut :
         {QByteArray("\xCE"), QByteArray("\x95\x32"), QByteArray("\x95\x32\x82")})
        EXPECT_FALSE(decodeGlyph(cut.constData(), cut.size(), 0, g, TextEncoding::Gb18030))
            << cut.toHex().constData();
    // Two-byte characters are full-width, ℃ included; a four-byte one as its character is.
    for (const QByteArray& wide :
         {QByteArray("\xCE\xC2"), QByteArray("\xA1\xE6"), QByteArray("\x95\x32\x82\x36")}) {
        ASSERT_TRUE(decodeGlyph(wide.constData(), wide.size(), 0, g, TextEncoding::Gb18030));
        EXPECT_EQ(g.cells, 2) << wide.toHex().constData();
    }
    ASSERT_TRUE(decodeGlyph("\x81\x30\x86\x30", 4, 0, g, TextEncoding::Gb18030)); // U+00B8
    EXPECT_EQ(g.cells, 1);
}

// Every character that the C library puts into GB18030 reads back as itself: the rows that are
// filled on first use hold what the library says, for two-byte and four-byte sequences alike.
TEST(DecodeGlyph, Gb18030ReadsBackEveryCharacterTheLibraryWrites) {
    QByteArray encoded;
    std::vector<char32_t> expected;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const QByteArray one = encodeText(QString::fromUcs4(&cp, 1), TextEncoding::Gb18030);
        // The few private-use characters that the library cannot write keep their UTF-8 bytes.
        if (one != QString::fromUcs4(&cp, 1).toUtf8() || cp < 0x100) {
            encoded.append(one);
            expected.push_back(cp);
        }
        if (cp >= 0x10000 && cp % 0x100 == 0) // above the first plane: a sample of every row
            cp += 0xF0;
    }
    Glyph g;
    std::size_t i = 0;
    for (qsizetype pos = 0; pos < encoded.size(); ++i) {
        ASSERT_TRUE(
            decodeGlyph(encoded.constData(), encoded.size(), pos, g, TextEncoding::Gb18030));
        ASSERT_LT(i, expected.size());
        ASSERT_EQ(g.codePoint, expected[i])
            << "U+" << std::hex << static_cast<unsigned>(expected[i]);
        pos += g.bytes;
    }
    EXPECT_EQ(i, expected.size());
    EXPECT_GT(expected.size(), 60000u);
}

// Switching the encoding reads the same bytes anew: rows follow the encoding, the bytes stay as
// they were, and switching back gives the first rows again.
TEST(ByteLines, SwitchingTheEncodingIndexesTheSameBytesAnew) {
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text.append("\xCE\xC2\xB6\xC8=25 \xE4\xB8\xAD\n");
    ByteLines lines;
    lines.append(text.left(1001));
    lines.append(text.mid(1001));
    const auto rowEnds = [](ByteLines& l) {
        std::vector<qsizetype> ends;
        for (const auto& r : l.rows(0, 100000, 7))
            ends.push_back(r.end);
        return ends;
    };
    const auto utf8Rows = rowEnds(lines);
    lines.setEncoding(TextEncoding::Gb18030);
    EXPECT_EQ(lines.bytes(), text);
    ByteLines fresh;
    fresh.setEncoding(TextEncoding::Gb18030);
    fresh.append(text);
    EXPECT_EQ(rowEnds(lines), rowEnds(fresh));
    EXPECT_NE(rowEnds(lines), utf8Rows);
    lines.setEncoding(TextEncoding::Utf8);
    EXPECT_EQ(lines.bytes(), text);
    EXPECT_EQ(rowEnds(lines), utf8Rows);
}

// A trim of a long line may cut inside a GB18030 character: what stays is indexed as if it had
// come alone.
TEST(ByteLines, DroppingTheFrontInsideAGb18030CharacterCutsAtTheCharactersEnd) {
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text.append("\xC4\xE3\xBA\xC3"); // 你好
    struct Case {
        qsizetype asked, cut;
    };
    for (const Case c : {Case{4001, 4002}, Case{4002, 4002}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.asked);
        ByteLines dropped;
        dropped.setEncoding(TextEncoding::Gb18030);
        dropped.append(text);
        EXPECT_EQ(dropped.dropFront(c.asked), c.cut);
        ByteLines fresh;
        fresh.setEncoding(TextEncoding::Gb18030);
        fresh.append(text.mid(c.cut));
        EXPECT_EQ(dropped.bytes(), fresh.bytes());
        QString shown;
        dropped.appendShown(shown, 0, 6);
        EXPECT_EQ(shown,
                  c.cut % 4 == 0 ? QString::fromUtf8("你好你") : QString::fromUtf8("好你好"));
        EXPECT_EQ(dropped.rowCount(9), fresh.rowCount(9));
        const auto a = dropped.rows(0, 5, 9), b = fresh.rows(0, 5, 9);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t r = 0; r < a.size(); ++r)
            EXPECT_EQ(a[r].end, b[r].end);
    }
}

// A tail that could still become a character waits while data may follow; once settled it shows
// as marks, and what arrives later never joins it.
TEST(ByteLines, ASettledTailShowsAsMarksAndNoLaterByteJoinsIt) {
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString waiting, settled;
        QByteArray later;
        QString afterLater;
    };
    const Case cases[] = {
        {"Modbus answer ending in E4", QByteArray("\x01\x03\x02\x00\x1E\x38\xE4", 7),
         TextEncoding::Utf8, "^A^C^B^@^^8", "^A^C^B^@^^8E4", "\xB8\xAD", "^A^C^B^@^^8E4B8AD"},
        {"UTF-8 two-byte lead", "ab\xC2", TextEncoding::Utf8, "ab", "abC2", "\xA9", "abC2A9"},
        {"UTF-8 four-byte start", "ab\xF0\x9F\x98", TextEncoding::Utf8, "ab", "abF09F98", "x",
         "abF09F98x"},
        {"GB18030 lead", "ab\x81", TextEncoding::Gb18030, "ab", "ab81", "\x40", "ab81@"},
        {"GB18030 four-byte start", "ab\x81\x30\x81", TextEncoding::Gb18030, "ab", "ab81081",
         "\x30", "ab810810"},
        {"lone CR", "ab\r", TextEncoding::Utf8, "ab", "ab^M", "\n", "ab^M\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteLines lines;
        lines.setEncoding(c.encoding);
        lines.append(c.bytes);
        EXPECT_TRUE(lines.hasPendingTail());
        QString shown;
        lines.appendShown(shown, 0, lines.size());
        EXPECT_EQ(shown, c.waiting);
        EXPECT_TRUE(lines.settleTail());
        EXPECT_FALSE(lines.hasPendingTail());
        shown.clear();
        lines.appendShown(shown, 0, lines.size());
        EXPECT_EQ(shown, c.settled);
        lines.append(c.later);
        shown.clear();
        lines.appendShown(shown, 0, lines.size());
        EXPECT_EQ(shown, c.afterLater);
        EXPECT_EQ(lines.bytes(), c.bytes + c.later); // bytes never change
    }
}

TEST(ByteLines, TabsReachTheNextStopOfEightCellsAndStayTabs) {
    ByteLines lines;
    lines.append("a\tbc\t\xE4\xB8\xAD\td\n\tx");
    // a|tab to 8|b c|tab to 16|中 (2)|tab to 24|d
    EXPECT_EQ(lines.placeOf(2, 80).cell, 8);  // b
    EXPECT_EQ(lines.placeOf(5, 80).cell, 16); // 中
    EXPECT_EQ(lines.placeOf(9, 80).cell, 24); // d
    EXPECT_EQ(lines.placeOf(12, 80).cell, 8); // x: the next line starts at cell 0
    QString shown;
    lines.appendShown(shown, 0, lines.size());
    EXPECT_EQ(shown, QString::fromUtf8("a\tbc\t中\td\n\tx"));
    // Letting the head of a line go moves its tabs to other stops, as if it had come alone.
    lines.dropFront(1);
    ByteLines fresh;
    fresh.append("\tbc\t\xE4\xB8\xAD\td\n\tx");
    for (qsizetype at : {1, 4, 8, 11})
        EXPECT_EQ(lines.placeOf(at, 80).cell, fresh.placeOf(at, 80).cell) << at;
    EXPECT_EQ(lines.placeOf(1, 80).cell, 8);
}

TEST(ByteLines, MarkedZerosShowAsZerosAndOtherBellsAsBells) {
    ZeroMarkList marks;
    AppendZeroMark(marks, 1);
    ByteLines lines;
    lines.setZeroMarks(&marks);
    lines.append("A\x07\x07"
                 "B");
    QString shown;
    lines.appendShown(shown, 0, lines.size());
    EXPECT_EQ(shown, "A^@^GB");
}

TEST(ByteLines, CharactersSplitAcrossChunksAndCrLfAcrossChunksComeOutWhole) {
    ByteLines lines;
    lines.append("ab\xE4");
    lines.append("\xB8\xAD\r");
    lines.append("\nnext");
    ASSERT_EQ(lines.rowCount(80), 2);
    const auto rows = lines.rows(0, 2, 80);
    EXPECT_EQ(lines.bytes().mid(rows[0].begin, rows[0].end - rows[0].begin), "ab\xE4\xB8\xAD\r");
    EXPECT_EQ(lines.bytes().mid(rows[1].begin, rows[1].end - rows[1].begin), "next");
}

TEST(ByteLines, LongLinesWrapAtTheWidthAndLfBreaksWithoutChangingBytes) {
    ByteLines lines;
    const QByteArray hex = QByteArray("41 ").repeated(10); // 30 cells
    lines.append(hex + "\nx");
    EXPECT_EQ(lines.rowCount(12), 4); // 12 + 12 + 6, then "x"
    EXPECT_EQ(lines.rowCount(30), 2);
    EXPECT_EQ(lines.bytes(), hex + "\nx");
    const auto rows = lines.rows(1, 3, 12);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].begin, 12);
    EXPECT_EQ(rows[1].begin, 24);
    EXPECT_EQ(rows[1].end, 30);
    EXPECT_EQ(rows[2].begin, 31);
}

// Rows looked up one at a time from the index must tile every line exactly, whatever mix of
// one-cell, wide, invalid and control bytes it holds and however it arrived.
TEST(ByteLines, RowsFoundFromTheIndexTileTheTextExactly) {
    QRandomGenerator rng(4802);
    const QByteArray pieces[] = {"a",    "\xE4\xB8\xAD", "\xFF", QByteArray("\x00", 1),
                                 "\r\n", "\n",           "\r",   "\xC3"};
    QByteArray text;
    while (text.size() < 20000)
        text.append(pieces[rng.bounded(8)].repeated(1 + static_cast<int>(rng.bounded(40))));
    ByteLines lines;
    for (qsizetype p = 0; p < text.size();) {
        const qsizetype n = std::min<qsizetype>(1 + rng.bounded(700), text.size() - p);
        lines.append(text.mid(p, n));
        p += n;
    }
    ASSERT_EQ(lines.bytes(), text);
    for (int cols : {1, 7, 64}) {
        const qsizetype total = lines.rowCount(cols);
        QByteArray joined;
        qsizetype previousEnd = 0;
        for (qsizetype r = 0; r < total; ++r) {
            const auto row = lines.rows(r, 1, cols).at(0);
            // Between two rows stands nothing, or the line break that ends a line.
            const QByteArray gap = text.mid(previousEnd, row.begin - previousEnd);
            EXPECT_TRUE(gap.isEmpty() || gap == "\n")
                << "cols " << cols << " row " << r << " at " << previousEnd << " " << row.begin
                << " " << gap.toHex().constData();
            joined.append(gap);
            joined.append(text.mid(row.begin, row.end - row.begin));
            previousEnd = row.end;
        }
        EXPECT_EQ(joined, text) << "cols " << cols;
    }
}

TEST(ByteLines, DroppingTheFrontIndexesTheRestAsIfItHadComeAlone) {
    QRandomGenerator rng(1010);
    const QByteArray pieces[] = {"ab", "\xE4\xB8\xAD", "\xFF", QByteArray("\x00", 1), "\r\n", "\n"};
    QByteArray text;
    while (text.size() < 30000)
        text.append(pieces[rng.bounded(6)].repeated(1 + static_cast<int>(rng.bounded(30))));
    // Cuts at glyph boundaries: at line starts and inside lines.
    std::vector<qsizetype> cuts;
    Glyph g;
    for (qsizetype p = 0; p < 19990 && decodeGlyph(text.constData(), text.size(), p, g);
         p += g.bytes)
        if (rng.bounded(500) == 0 || (p > 0 && text[p - 1] == '\n' && rng.bounded(50) == 0))
            cuts.push_back(p);
    ASSERT_GT(cuts.size(), 20u);
    for (qsizetype cut : cuts) {
        ByteLines dropped;
        dropped.append(text.left(20000));
        dropped.dropFront(cut);
        dropped.append(text.mid(20000)); // appending goes on from the new front
        ByteLines fresh;
        fresh.append(text.mid(cut));
        ASSERT_EQ(dropped.bytes(), fresh.bytes());
        for (int cols : {1, 7, 64}) {
            const qsizetype total = fresh.rowCount(cols);
            ASSERT_EQ(dropped.rowCount(cols), total) << "cut " << cut << " cols " << cols;
            for (qsizetype r = 0; r < total; r += 1 + total / 40) {
                const auto a = dropped.rows(r, 1, cols).at(0), b = fresh.rows(r, 1, cols).at(0);
                ASSERT_TRUE(a.begin == b.begin && a.end == b.end)
                    << "cut " << cut << " cols " << cols << " row " << r;
            }
        }
    }
}

} // namespace
} // namespace linkterm

namespace linkterm {
namespace {

// A frame break starts a display line without a byte: rows tile the bytes exactly, a tab after
// it reaches the stops of its own line, and the breaks stay where they were through a new index
// (another encoding) and a trim.
TEST(ByteLines, FrameBreaksStartLinesWithoutBytesAndSurviveANewIndexAndATrim) {
    ByteLines lines;
    const auto shown = [](ByteLines& l) {
        QStringList out;
        for (const auto& r : l.rows(0, 1000, 80)) {
            QString row;
            l.appendShown(row, r.begin, r.end, nullptr, r.column);
            out.append(row);
        }
        return out;
    };
    lines.breakLine(); // an empty area has nothing to break
    lines.append("01 03 ");
    lines.breakLine();
    lines.breakLine(); // twice: still one line
    lines.append("01 03 02 ");
    lines.breakLine();
    lines.append("ab\tc\nx");
    lines.append("\xE4"); // waits for its continuation: no break inside a character
    lines.breakLine();
    lines.append("\xB8\xAD");
    const QByteArray bytes = "01 03 01 03 02 ab\tc\nx\xE4\xB8\xAD";
    EXPECT_EQ(lines.bytes(), bytes);
    const QStringList expected{"01 03 ", "01 03 02 ", "ab\tc", QString::fromUtf8("x中")};
    const qsizetype c = bytes.indexOf('c');
    EXPECT_EQ(shown(lines), expected);
    EXPECT_EQ(lines.placeOf(c, 80).cell, 8); // the tab's stop counts from the frame's line
    lines.setEncoding(TextEncoding::Gb18030);
    lines.setEncoding(TextEncoding::Utf8);
    EXPECT_EQ(shown(lines), expected);
    EXPECT_EQ(lines.placeOf(c, 80).cell, 8);
    lines.dropFront(3);
    EXPECT_EQ(shown(lines), (QStringList{"03 ", "01 03 02 ", "ab\tc", QString::fromUtf8("x中")}));
    EXPECT_EQ(lines.placeOf(c - 3, 80).cell, 8);
    lines.dropFront(3); // the cut at a frame's start
    EXPECT_EQ(shown(lines), expected.mid(1));
}

} // namespace
} // namespace linkterm
