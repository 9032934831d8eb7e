#pragma once
// The byte string of a receive area with an index of its display lines, so that appending
// costs the size of the chunk and finding the rows on screen costs the size of the screen,
// never the size of the text.
//
// Bytes are shown on a grid of character cells: what is valid in the chosen text encoding (UTF-8
// or GB18030) as its characters (wide East Asian characters take two cells); control characters
// and bytes that start no character in it as marks of two cells, the caret form (^@ for 0x00,
// ^G for 0x07) or the byte's two hexadecimal digits.
// LF ends a line (a CR right before it is not shown); a tab moves to the next stop of eight
// cells; the bytes themselves are never changed.

#include "linkterm/datapath/text_encoding.h"
#include "linkterm/datapath/zero_marks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace linkterm {

struct Glyph {
    enum class Kind { Char, Mark, Break, Hidden, Tab };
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

// The first glyph start at or after offset, reading data from from (itself a glyph start).
qsizetype GlyphStartAtOrAfter(const QByteArray& data, qsizetype from, qsizetype offset,
                              TextEncoding encoding);

inline constexpr int kTabStop = 8;

class ByteLines {
public:
    const QByteArray& bytes() const { return data_; }
    qsizetype size() const { return data_.size(); }
    void clear();
    void append(const QByteArray& chunk);
    // The bytes are read in this encoding from now on; the index is built anew.
    void setEncoding(TextEncoding encoding);
    TextEncoding encoding() const { return encoding_; }
    // Lets the first cut bytes go; a cut inside a character moves to the character's end, so
    // that what stays reads as it did. Costs the bytes and lines that stay, not a new scan of
    // them. Returns the number of bytes let go.
    qsizetype dropFront(qsizetype cut);

    // Bytes at the end that wait for more data: an unfinished sequence, or a CR whose LF may
    // follow.
    bool hasPendingTail() const { return scanned_ < data_.size(); }
    // No more data is coming for now: the pending tail is shown as it stands (marks), and what
    // arrives later never joins it. Returns whether anything was pending.
    bool settleTail();
    // A new display line starts at the end without a byte (a frame that ended): nothing when
    // the last line is empty or the end waits for more data. The break survives a new index.
    void breakLine();
    // Where breakLine started lines; adding breaks (a conversion's) indexes the bytes anew.
    const std::vector<qsizetype>& frameBreaks() const { return frameBreaks_; }
    void addFrameBreaks(const std::vector<qsizetype>& offsets);
    // Whether the next byte appended starts a display line.
    bool atLineStart() const { return lines_.back().start == data_.size(); }
    // The display lines' starts, oldest first.
    std::size_t lineCount() const { return lines_.size(); }
    qsizetype lineStart(std::size_t line) const { return lines_[line].start; }
    // The first glyph start at or after offset (at most the indexed end).
    qsizetype glyphStartAtOrAfter(qsizetype offset) const;

    // The 0x07 bytes at these positions stand for received zeros and show as ^@; nullptr: none.
    void setZeroMarks(const ZeroMarkList* marks) { zeroMarks_ = marks; }
    const ZeroMarkList* zeroMarks() const { return zeroMarks_; }
    // The glyph at pos as this area shows it: settled tails as marks, marked zeros as ^@, a tab
    // as wide as it reaches to the next stop from column (cells since the line's start). False
    // while it waits for more data.
    bool glyphAt(qsizetype pos, Glyph& glyph, std::uint64_t column) const;
    // AppendShownText over [begin, end) of what this holds, with its marks and tabs; column:
    // cells since the line's start at begin.
    void appendShown(QString& out, qsizetype begin, qsizetype end,
                     std::vector<qint32>* byteAt = nullptr, std::uint64_t column = 0) const;

    // Display rows at a width of cols cells (at least 1).
    qsizetype rowCount(int cols);
    // One display row: the byte range [begin, end) it shows.
    struct Row {
        qsizetype begin = 0;
        qsizetype end = 0;
        std::uint64_t column = 0; // cells since the line's start at begin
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
    void shiftSettled(qsizetype cut);
    qsizetype rowsOfLine(std::uint64_t cells, int cols) const;
    void syncRowPrefix(int cols);
    qsizetype offsetAtCell(std::size_t line, std::uint64_t cell,
                           std::uint64_t* reachedCell = nullptr) const;
    std::uint64_t lineCellStartAt(qsizetype offset) const;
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
        bool afterFrame = false; // started by breakLine, not by a LF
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
    std::vector<qsizetype> settledAt_;    // ends of settled tails: no glyph reads across them
    std::vector<qsizetype> frameBreaks_;  // where breakLine started lines, in order
    std::size_t nextFrameBreak_ = 0;      // the first of them the scan has not reached
    const ZeroMarkList* zeroMarks_ = nullptr;
};

} // namespace linkterm
