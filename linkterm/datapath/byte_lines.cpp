#include "linkterm/datapath/byte_lines.h"

#include <algorithm>

namespace linkterm {

namespace {

constexpr qsizetype kCheckpointBytes = 1024;

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

Glyph mark(char32_t picture, int bytes = 1) {
    return Glyph{Glyph::Kind::Mark, picture, bytes, 2};
}

// A character of a multi-byte sequence: C1 control characters are marks.
Glyph characterGlyph(char32_t cp, int length) {
    if (cp < 0xA0)
        return mark(cp, length);
    return Glyph{Glyph::Kind::Char, cp, length, isWide(cp) ? 2 : 1};
}

// Appends what a glyph shows: its character, a mark's two characters, '\n' for a break, '\t'
// for a tab; a hidden CR shows nothing.
void appendGlyphText(QString& out, const Glyph& g, unsigned char firstByte) {
    if (g.kind == Glyph::Kind::Char)
        out.append(QString::fromUcs4(&g.codePoint, 1));
    else if (g.kind == Glyph::Kind::Mark)
        out.append(markLabel(g, firstByte));
    else if (g.kind == Glyph::Kind::Break)
        out.append(QLatin1Char('\n'));
    else if (g.kind == Glyph::Kind::Tab)
        out.append(QLatin1Char('\t'));
}

} // namespace

bool decodeGlyph(const char* data, qsizetype size, qsizetype pos, Glyph& glyph,
                 TextEncoding encoding) {
    const auto b = static_cast<unsigned char>(data[pos]);
    if (b < 0x80) {
        if (b == '\n') {
            glyph = Glyph{Glyph::Kind::Break, 0, 1, 0};
        } else if (b == '\r') {
            if (pos + 1 >= size)
                return false;
            glyph = data[pos + 1] == '\n' ? Glyph{Glyph::Kind::Hidden, 0, 1, 0} : mark(0x240D);
        } else if (b < 0x20) {
            glyph = mark(0x2400 + b); // the control pictures: ␀ ␁ ... ␟
        } else if (b == 0x7F) {
            glyph = mark(0x2421);
        } else {
            glyph = Glyph{Glyph::Kind::Char, b, 1, 1};
        }
        return true;
    }
    if (encoding == TextEncoding::Gb18030) {
        const Gb18030Sequence s = decodeGb18030(data, size, pos);
        if (s.state == SequenceState::Incomplete)
            return false;
        glyph = s.state == SequenceState::Complete ? characterGlyph(s.codePoint, s.bytes)
                                                   : mark(0xFFFD);
        // Every two-byte character takes two cells, as GBK text has always been laid out (℃, ①,
        // α and the box-drawing lines are full-width in the fonts that show GBK).
        if (glyph.kind == Glyph::Kind::Char && glyph.bytes == 2)
            glyph.cells = 2;
        return true;
    }
    int length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        glyph = mark(0xFFFD);
        return true;
    }
    for (int i = 1; i < length; ++i) {
        if (pos + i >= size)
            return false;
        const auto c = static_cast<unsigned char>(data[pos + i]);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            glyph = mark(0xFFFD);
            return true;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    glyph = characterGlyph(cp, length);
    return true;
}

QString markLabel(const Glyph& glyph, unsigned char firstByte) {
    static const char digits[] = "0123456789ABCDEF";
    const char32_t cp = glyph.codePoint;
    if (cp >= 0x2400 && cp < 0x2420)
        return QStringLiteral("^") + QLatin1Char(static_cast<char>(0x40 + (cp - 0x2400)));
    if (cp == 0x2421)
        return QStringLiteral("^?");
    const unsigned v = cp < 0x100 ? static_cast<unsigned>(cp) : firstByte;
    return QString(QLatin1Char(digits[v >> 4])) + QLatin1Char(digits[v & 0xF]);
}

void AppendShownText(QString& out, const QByteArray& data, qsizetype begin, qsizetype end,
                     std::vector<qint32>* byteAt, TextEncoding encoding) {
    const char* d = data.constData();
    Glyph g;
    for (qsizetype pos = begin; pos < end;) {
        if (!decodeGlyph(d, data.size(), pos, g, encoding))
            break;
        const qsizetype before = out.size();
        appendGlyphText(out, g, static_cast<unsigned char>(d[pos]));
        if (byteAt)
            byteAt->insert(byteAt->end(), static_cast<std::size_t>(out.size() - before),
                           static_cast<qint32>(pos));
        pos += g.bytes;
    }
}

qsizetype GlyphStartAtOrAfter(const QByteArray& data, qsizetype from, qsizetype offset,
                              TextEncoding encoding) {
    offset = std::clamp<qsizetype>(offset, 0, data.size());
    qsizetype pos = std::clamp<qsizetype>(from, 0, offset);
    Glyph g;
    while (pos < offset && decodeGlyph(data.constData(), data.size(), pos, g, encoding))
        pos += g.bytes;
    return std::max(pos, offset);
}

bool ByteLines::glyphAt(qsizetype pos, Glyph& glyph, std::uint64_t column) const {
    // A settled tail ends its glyphs: no sequence reads across the point where it was settled.
    qsizetype end = data_.size();
    bool settledEnd = false;
    if (!settledAt_.empty() && pos < settledAt_.back()) {
        end = *std::upper_bound(settledAt_.begin(), settledAt_.end(), pos);
        settledEnd = true;
    }
    const char* d = data_.constData();
    if (!decodeGlyph(d, end, pos, glyph, encoding_)) {
        if (!settledEnd)
            return false;
        glyph =
            Glyph{Glyph::Kind::Mark, d[pos] == '\r' ? char32_t(0x240D) : char32_t(0xFFFD), 1, 2};
        return true;
    }
    if (glyph.kind == Glyph::Kind::Mark) {
        const auto b = static_cast<unsigned char>(d[pos]);
        if (b == '\t')
            glyph =
                Glyph{Glyph::Kind::Tab, U'\t', 1, kTabStop - static_cast<int>(column % kTabStop)};
        else if (b == 0x07 && zeroMarks_ && zeroMarks_->isMarked(static_cast<std::uint32_t>(pos)))
            glyph.codePoint = 0x2400; // a received zero, held as 0x07
    }
    return true;
}

void ByteLines::appendShown(QString& out, qsizetype begin, qsizetype end,
                            std::vector<qint32>* byteAt, std::uint64_t column) const {
    const char* d = data_.constData();
    Glyph g;
    for (qsizetype pos = begin; pos < end;) {
        if (!glyphAt(pos, g, column))
            break;
        const qsizetype before = out.size();
        appendGlyphText(out, g, static_cast<unsigned char>(d[pos]));
        if (byteAt)
            byteAt->insert(byteAt->end(), static_cast<std::size_t>(out.size() - before),
                           static_cast<qint32>(pos));
        column = g.kind == Glyph::Kind::Break ? 0 : column + static_cast<std::uint64_t>(g.cells);
        pos += g.bytes;
    }
}

bool ByteLines::settleTail() {
    if (!hasPendingTail())
        return false;
    settledAt_.push_back(data_.size());
    scan();
    return true;
}

void ByteLines::breakLine() {
    if (atLineStart() || scanned_ < data_.size())
        return;
    frameBreaks_.push_back(scanned_);
    nextFrameBreak_ = frameBreaks_.size();
    lines_.push_back({scanned_, cells_, true});
}

void ByteLines::addFrameBreaks(const std::vector<qsizetype>& offsets) {
    bool added = false;
    for (qsizetype at : offsets)
        if (at > 0 && at <= data_.size()) {
            frameBreaks_.push_back(at);
            added = true;
        }
    if (!added)
        return;
    std::sort(frameBreaks_.begin(), frameBreaks_.end());
    frameBreaks_.erase(std::unique(frameBreaks_.begin(), frameBreaks_.end()), frameBreaks_.end());
    reindex();
}

qsizetype ByteLines::glyphStartAtOrAfter(qsizetype offset) const {
    qsizetype reached = 0;
    cellsBefore(std::clamp<qsizetype>(offset, 0, scanned_), &reached);
    return reached;
}

std::uint64_t ByteLines::lineCellStartAt(qsizetype offset) const {
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                     [](qsizetype o, const Line& l) { return o < l.start; });
    return std::prev(it)->cellStart;
}

void ByteLines::clear() {
    const TextEncoding encoding = encoding_;
    const ZeroMarkList* marks = zeroMarks_;
    *this = ByteLines();
    encoding_ = encoding;
    zeroMarks_ = marks;
}

void ByteLines::setEncoding(TextEncoding encoding) {
    if (encoding == encoding_)
        return;
    encoding_ = encoding;
    reindex();
}

void ByteLines::reindex() {
    QByteArray data = std::move(data_);
    std::vector<qsizetype> settled = std::move(settledAt_);
    std::vector<qsizetype> frames = std::move(frameBreaks_);
    clear();
    data_ = std::move(data);
    settledAt_ = std::move(settled);
    frameBreaks_ = std::move(frames);
    scan();
}

void ByteLines::append(const QByteArray& chunk) {
    data_.append(chunk);
    scan();
}

std::uint64_t ByteLines::cellsBefore(qsizetype offset, qsizetype* reached) const {
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                               [](qsizetype o, const Checkpoint& c) { return o < c.offset; });
    qsizetype pos = 0;
    std::uint64_t cells = 0;
    if (it != checkpoints_.begin()) {
        --it;
        pos = it->offset;
        cells = it->cells;
    }
    std::uint64_t lineStart = lineCellStartAt(pos);
    auto frame = std::upper_bound(frameBreaks_.begin(), frameBreaks_.end(), pos);
    Glyph g;
    while (pos < offset && glyphAt(pos, g, cells - lineStart)) {
        pos += g.bytes;
        cells += static_cast<std::uint64_t>(g.cells);
        if (g.kind == Glyph::Kind::Break)
            lineStart = cells;
        if (frame != frameBreaks_.end() && *frame == pos) {
            lineStart = cells;
            ++frame;
        }
    }
    if (reached)
        *reached = pos;
    return cells;
}

qsizetype ByteLines::dropFront(qsizetype cut) {
    cut = std::clamp<qsizetype>(cut, 0, scanned_);
    if (cut == 0)
        return 0;
    qsizetype reached = cut;
    const std::uint64_t cellCut = cut == data_.size() ? cells_ : cellsBefore(cut, &reached);
    // A cut inside a character moves to its end: the bytes that stay read as they did.
    cut = reached;
    if (cut >= data_.size()) {
        const qsizetype all = data_.size();
        clear();
        return all;
    }
    const std::uint64_t column = cellCut - lineCellStartAt(cut);
    const qsizetype firstLineEnd = data_.indexOf('\n', cut);
    const qsizetype tab = data_.indexOf('\t', cut);
    if (column % kTabStop != 0 && tab >= 0 && (firstLineEnd < 0 || tab < firstLineEnd)) {
        // The first line's tabs reach other stops once its head is gone: index it anew.
        data_.remove(0, cut);
        shiftSettled(cut);
        reindex();
        return cut;
    }
    // The line that holds cut now starts at 0; the lines after it move down.
    const auto firstKept = std::upper_bound(lines_.begin(), lines_.end(), cut,
                                            [](qsizetype c, const Line& l) { return c < l.start; });
    std::vector<Line> lines{{0, 0}};
    lines.reserve(static_cast<std::size_t>(lines_.end() - firstKept) + 1);
    for (auto it = firstKept; it != lines_.end(); ++it)
        lines.push_back({it->start - cut, it->cellStart - cellCut, it->afterFrame});
    lines_ = std::move(lines);
    const auto firstCheckpoint =
        std::lower_bound(checkpoints_.begin(), checkpoints_.end(), cut,
                         [](const Checkpoint& c, qsizetype o) { return c.offset < o; });
    checkpoints_.erase(checkpoints_.begin(), firstCheckpoint);
    for (auto& c : checkpoints_) {
        c.offset -= cut;
        c.cells -= cellCut;
    }
    data_.remove(0, cut);
    shiftSettled(cut);
    scanned_ -= cut;
    cells_ -= cellCut;
    nextCheckpoint_ = std::max<qsizetype>(0, nextCheckpoint_ - cut);
    // The first line may have lost its head, so its rows are counted anew (the others are the
    // same, but their prefix starts from a new first line).
    prefixCols_ = 0;
    rowPrefix_.assign(1, 0);
    return cut;
}

void ByteLines::shiftSettled(qsizetype cut) {
    const auto firstKept = std::upper_bound(settledAt_.begin(), settledAt_.end(), cut);
    settledAt_.erase(settledAt_.begin(), firstKept);
    for (qsizetype& at : settledAt_)
        at -= cut;
    const auto firstFrame = std::upper_bound(frameBreaks_.begin(), frameBreaks_.end(), cut);
    const auto gone = static_cast<std::size_t>(firstFrame - frameBreaks_.begin());
    frameBreaks_.erase(frameBreaks_.begin(), firstFrame);
    for (qsizetype& at : frameBreaks_)
        at -= cut;
    nextFrameBreak_ = nextFrameBreak_ > gone ? nextFrameBreak_ - gone : 0;
}

void ByteLines::scan() {
    const qsizetype n = data_.size();
    Glyph g;
    while (scanned_ < n) {
        if (scanned_ >= nextCheckpoint_) {
            checkpoints_.push_back({scanned_, cells_});
            nextCheckpoint_ = scanned_ + kCheckpointBytes;
        }
        if (!glyphAt(scanned_, g, cells_ - lines_.back().cellStart))
            break;
        scanned_ += g.bytes;
        cells_ += static_cast<std::uint64_t>(g.cells);
        if (g.kind == Glyph::Kind::Break)
            lines_.push_back({scanned_, cells_});
        // A new index (another encoding, a trim) finds the frames' lines again.
        while (nextFrameBreak_ < frameBreaks_.size() && frameBreaks_[nextFrameBreak_] <= scanned_) {
            if (frameBreaks_[nextFrameBreak_] == scanned_ && lines_.back().start != scanned_)
                lines_.push_back({scanned_, cells_, true});
            ++nextFrameBreak_;
        }
    }
}

qsizetype ByteLines::rowsOfLine(std::uint64_t cells, int cols) const {
    return std::max<qsizetype>(1, static_cast<qsizetype>((cells + cols - 1) / cols));
}

void ByteLines::syncRowPrefix(int cols) {
    if (cols != prefixCols_) {
        prefixCols_ = cols;
        rowPrefix_.assign(1, 0);
    }
    // Complete lines never change; only lines completed since the last call are added.
    while (rowPrefix_.size() < lines_.size()) {
        const std::size_t i = rowPrefix_.size() - 1;
        const std::uint64_t cells = lines_[i + 1].cellStart - lines_[i].cellStart;
        rowPrefix_.push_back(rowPrefix_.back() + rowsOfLine(cells, cols));
    }
}

qsizetype ByteLines::rowCount(int cols) {
    cols = std::max(cols, 1);
    syncRowPrefix(cols);
    return rowPrefix_.back() + rowsOfLine(cells_ - lines_.back().cellStart, cols);
}

qsizetype ByteLines::lineEnd(std::size_t line) const {
    if (line + 1 < lines_.size()) // the LF, or where a frame ended
        return lines_[line + 1].start - (lines_[line + 1].afterFrame ? 0 : 1);
    return data_.size();
}

qsizetype ByteLines::offsetAtCell(std::size_t line, std::uint64_t cell,
                                  std::uint64_t* reachedCell) const {
    const Line& l = lines_[line];
    const std::uint64_t target = l.cellStart + cell;
    // The last checkpoint at or before the target cell, but not before the line.
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), target,
                               [](std::uint64_t t, const Checkpoint& c) { return t < c.cells; });
    qsizetype pos = l.start;
    std::uint64_t at = l.cellStart;
    const qsizetype end = lineEnd(line);
    if (it != checkpoints_.begin()) {
        --it;
        if (it->offset > l.start && it->offset < end) {
            pos = it->offset;
            at = it->cells;
        }
    }
    Glyph g;
    while (pos < end && at < target) {
        if (!glyphAt(pos, g, at - l.cellStart))
            break;
        pos += g.bytes;
        at += static_cast<std::uint64_t>(g.cells);
    }
    if (reachedCell)
        *reachedCell = at - l.cellStart;
    return std::min(pos, end);
}

ByteLines::Place ByteLines::placeOf(qsizetype offset, int cols) {
    cols = std::max(cols, 1);
    syncRowPrefix(cols);
    offset = std::clamp<qsizetype>(offset, 0, scanned_);
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                     [](qsizetype o, const Line& l) { return o < l.start; });
    const std::size_t line = static_cast<std::size_t>(it - lines_.begin()) - 1;
    const std::uint64_t cell = cellsBefore(offset) - lines_[line].cellStart;
    return {rowPrefix_[line] + static_cast<qsizetype>(cell / static_cast<std::uint64_t>(cols)),
            static_cast<int>(cell % static_cast<std::uint64_t>(cols))};
}

std::vector<ByteLines::Row> ByteLines::rows(qsizetype first, qsizetype count, int cols) {
    cols = std::max(cols, 1);
    std::vector<Row> out;
    const qsizetype total = rowCount(cols);
    first = std::max<qsizetype>(first, 0);
    const qsizetype last = std::min(total, first + count);
    for (qsizetype r = first; r < last; ++r) {
        // The line that holds row r: the last line whose first row is at or before r.
        const auto it = std::upper_bound(rowPrefix_.begin(), rowPrefix_.end(), r);
        const std::size_t line = static_cast<std::size_t>(it - rowPrefix_.begin()) - 1;
        const auto sub = static_cast<std::uint64_t>(r - rowPrefix_[line]);
        const std::uint64_t lineCells =
            (line + 1 < lines_.size() ? lines_[line + 1].cellStart : cells_) -
            lines_[line].cellStart;
        Row row;
        // Rows start at whole multiples of the width, so that every row can be found from the
        // checkpoints alone; a wide character at the edge stays on the row where it starts.
        row.begin = offsetAtCell(line, sub * cols, &row.column);
        row.end =
            (sub + 1) * cols >= lineCells ? lineEnd(line) : offsetAtCell(line, (sub + 1) * cols);
        out.push_back(row);
    }
    return out;
}

} // namespace linkterm
