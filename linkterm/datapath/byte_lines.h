#pragma once
// The byte string of a receive area with an index of its display lines, so that appending
// costs the size of the chunk and finding the rows on screen costs the size of the screen,
// never the size of the text.
//
// Bytes are shown on a grid of character cells: what is valid in the chosen text encoding (UTF-8
// or GB18030) as its characters (wide East Asian characters take two cells); control characters
// and bytes that start no character in it as marks of two cells, the caret form (^@ for 0x00,
// ^G for 0x07) or the byte's two hexadecimal digits.
// LF ends a line (a CR right before it is not shown); the bytes themselves are never changed.

#include "linkterm/datapath/text_encoding.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace linkterm {

struct Glyph {
    enum class Kind { Char, Mark, Break, Hidden };
    Kind kind = Kind::Char;
    char32_t codePoint = 0; // Char: the character; Mark: U+2400 + control byte, U+2421 for
                            // DEL, the C1 code point, or U+FFFD for an invalid byte
    int bytes = 1;
    int cells = 1;
};

// The glyph at pos. Returns false when it cannot be decided yet: an incomplete sequence or a CR
// at the end of the data (the next chunk may complete it).
bool decodeGlyph(const char* data, qsizetype size, qsizetype pos, Glyph& glyph,
                 TextEncoding encoding = TextEncoding::Utf8);

// The two characters a mark shows; firstByte is the glyph's first byte.
QString markLabel(const Glyph& glyph, unsigned char firstByte);

// The characters that bytes [begin, end) show, as drawn: characters, marks as their two
// characters, a line break as '\n' (the CR of a CR LF shows nothing). This is the one place that
// turns received bytes into shown characters. With byteAt, the byte offset at which each
// appended character's glyph starts is appended to it, one entry per UTF-16 unit.
void AppendShownText(QString& out, const QByteArray& data, qsizetype begin, qsizetype end,
                     std::vector<qint32>* byteAt = nullptr,
                     TextEncoding encoding = TextEncoding::Utf8);

class ByteLines {
public:
    const QByteArray& bytes() const { return data_; }
    qsizetype size() const { return data_.size(); }
    void clear();
    void append(const QByteArray& chunk);
    // The bytes are read in this encoding from now on; the index is built anew.
    void setEncoding(TextEncoding encoding);
    TextEncoding encoding() const { return encoding_; }
    // Lets the first cut bytes go (cut at a glyph boundary of what is indexed); costs the bytes
    // and lines that stay, not a new scan of them.
    void dropFront(qsizetype cut);

    // Display rows at a width of cols cells (at least 1).
    qsizetype rowCount(int cols);
    // One display row: the byte range [begin, end) it shows.
    struct Row {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    // rows first..first+count-1 (fewer at the end of the text).
    std::vector<Row> rows(qsizetype first, qsizetype count, int cols);
    // The display row and the cell within it at which the glyph at offset starts.
    struct Place {
        qsizetype row = 0;
        int cell = 0;
    };
    Place placeOf(qsizetype offset, int cols);

private:
    void scan();
    void reindex(); // the index of all bytes, from the start
    qsizetype rowsOfLine(std::uint64_t cells, int cols) const;
    void syncRowPrefix(int cols);
    qsizetype offsetAtCell(std::size_t line, std::uint64_t cell) const;
    qsizetype lineEnd(std::size_t line) const; // offset of the line's break, or the data end
    // offset at a glyph boundary; reached: where the glyphs walked over end (offset, or the end
    // of the glyph that holds it)
    std::uint64_t cellsBefore(qsizetype offset, qsizetype* reached = nullptr) const;

    QByteArray data_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    qsizetype scanned_ = 0;   // bytes indexed so far (a glyph boundary)
    std::uint64_t cells_ = 0; // cells before scanned_
    struct Line {
        qsizetype start;
        std::uint64_t cellStart; // cells before the line
    };
    std::vector<Line> lines_{{0, 0}};
    struct Checkpoint {
        qsizetype offset;
        std::uint64_t cells;
    };
    std::vector<Checkpoint> checkpoints_; // about every kCheckpointBytes, at glyph boundaries
    qsizetype nextCheckpoint_ = 0;
    int prefixCols_ = 0;
    std::vector<qsizetype> rowPrefix_{0}; // rows before each complete line
};

} // namespace linkterm
