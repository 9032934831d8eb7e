#include "linkterm/datapath/byte_lines.h"

#include <QRandomGenerator>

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
