/*
 * Shows a growing run of bytes as read-only wrapped rows of glyph cells, with selection, search
 * marks, sent ranges and time stamps. lines_ holds the bytes and their line index and hands out
 * rows for the current column count. append() and dropFront() change the data at once but only
 * mark the view stale and schedule a frame; showFrame() then corrects the scroll bar and repaints.
 * Mouse, keyboard and place lookups call syncView() first, so they do not work from an old scroll
 * range. The selection, finished sent ranges and stamps are offsets into the bytes, so dropFront()
 * shifts them together with the data.
 */
#include "linkterm/areas/byte_area.h"

#include "linkterm/areas/area_view.h"
#include "linkterm/areas/byte_area_accessible.h"
#include "linkterm/areas/find_bar.h"
#include "linkterm/areas/font_coverage.h"
#include "linkterm/datapath/area_search.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace linkterm {

namespace {

constexpr int kMargin = 3;
// The least time between two frames in milliseconds, about 60 frames a second.
constexpr int kFrameMs = 16;

bool isMarkGlyph(const Glyph& g) {
    return g.kind == Glyph::Kind::Mark;
}

} // namespace

ByteArea::ByteArea(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallByteAreaAccessibility();
    const AreaCell cell = SetUpAreaView(this);
    cellWidth_ = cell.width;
    rowHeight_ = cell.height;
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &ByteArea::showFrame);
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &ByteArea::settleTail);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (newDataBelow_ && atEnd()) {
            setNewDataBelow(false); // back at the bottom: the view follows again
            viewport()->update();
        }
    });
}

// Made at the first request. keyPressEvent() tests findBar_ directly, so F3 searches only once a
// bar exists and never creates one.
FindBar* ByteArea::findBar() {
    if (!findBar_)
        findBar_ = new FindBar(this);
    return findBar_;
}

// With a match selected at 10 to 14, a forward search looks from 11, so overlapping matches are
// found too. With nothing selected it looks from cursor_ itself. The highlight is set before the
// search, so it changes even when false is returned; the selection and the scroll position then
// stay as they were.
bool ByteArea::findNext(const QString& query, bool forward) {
    const QByteArray needle = SearchNeedle(query, hexLayout_, lines_.encoding());
    setSearchHighlight(needle, hexLayout_);
    // Forward from the end of the current match, backward from its start.
    const qsizetype from =
        forward ? (selectionEnd() > selectionStart() ? selectionStart() + 1 : cursor_)
                : selectionStart();
    const qsizetype at = FindInArea(lines_.bytes(), needle, from, forward, hexLayout_);
    if (at < 0)
        return false;
    setSelection(at, at + needle.size());
    scrollTo(at);
    return true;
}

// Only the needle is kept; paintEvent() looks for its matches again at each paint, and an empty
// needle marks nothing.
void ByteArea::setSearchHighlight(const QByteArray& needle, bool hex) {
    highlight_ = needle;
    highlightHex_ = hex;
    viewport()->update();
}

// Closes the sent range that began at sentFrom_, where -1 means that none is open. A range that
// touches the last one is merged into it: after (0, 10), a start of 10 with 25 bytes held gives
// (0, 25). That keeps sent_ sorted and free of overlaps, which paintEvent() needs because it walks
// the ranges forward only.
void ByteArea::endSent() {
    const qsizetype from = std::min(sentFrom_, length());
    sentFrom_ = -1;
    if (from < 0 || from >= length())
        return;
    if (!sent_.empty() && sent_.back().second >= from)
        sent_.back().second = length();
    else
        sent_.emplace_back(from, length());
    viewport()->update();
}

QString ByteArea::newDataNote() {
    return QStringLiteral("▼ 有新数据");
}

// Turning this off jumps to the end, because syncView() then follows all new data; turning it on
// leaves the scroll position alone.
void ByteArea::setKeepPlaceWhenScrolledUp(bool keep) {
    keepPlace_ = keep;
    if (!keep) {
        setNewDataBelow(false);
        updateScrollRange(true);
    }
}

bool ByteArea::atEnd() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Scroll bar rows count the note about dropped data, rows of lines_ do not. With the note at the
// top, value 0 gives row -1, which is answered with offset 0, as is an empty area.
qsizetype ByteArea::topOffset() {
    const qsizetype row = verticalScrollBar()->value() - noteRows();
    const auto rows = lines_.rows(std::max<qsizetype>(0, row), 1, columns());
    return row < 0 || rows.empty() ? 0 : rows[0].begin;
}

void ByteArea::setZeroMarks(const ZeroMarkList* marks) {
    lines_.setZeroMarks(marks);
    ++revision_;
    viewport()->update();
}

// Runs when the data has paused, or at once from breakLine(); the timer is stopped first so that
// it does not fire again for a tail already settled. When lines_ reports no change, no frame is
// spent.
void ByteArea::settleTail() {
    settleTimer_.stop();
    if (!lines_.settleTail())
        return;
    ++revision_;
    viewStale_ = true;
    scheduleFrame();
}

ByteArea::~ByteArea() = default;

QString ByteArea::droppedNote() {
    return QStringLiteral("…… 较早的数据已丢弃 ……");
}

void ByteArea::setShowStamps(bool on) {
    if (on == showStamps_)
        return;
    showStamps_ = on;
    stamps_.clear();
    // stampFrom_ is the lowest line start that may still get a stamp. Lines already shown have no
    // recorded time, so with 40 bytes held it becomes 40 at a line start and 41 inside a line. The
    // scroll range follows because the stamp column takes cells away from the text.
    stampFrom_ = lines_.atLineStart() ? lines_.size() : lines_.size() + 1;
    ++revision_;
    updateScrollRange(atEnd());
}

QString ByteArea::stampText(std::uint32_t msOfDay, bool sent) {
    // Times past midnight wrap round to the next day's clock. For example, 3723004 gives
    // [01:02:03.004], followed by the arrow when the line was sent.
    const std::uint32_t ms = msOfDay % 86'400'000u;
    return QStringLiteral("[%1:%2:%3.%4] %5")
        .arg(ms / 3'600'000u, 2, 10, QLatin1Char('0'))
        .arg(ms / 60'000u % 60u, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000u % 60u, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000u, 3, 10, QLatin1Char('0'))
        .arg(sent ? QStringLiteral("→ ") : QString());
}

// Stamps the lines that began with the latest append, so it must run after lines_ has taken the
// bytes. While the arrival time is unknown, it moves stampFrom_ past the present data, and those
// lines stay without a stamp even if a time is known later.
void ByteArea::stampNewLines() {
    if (!arrivalKnown_) {
        stampFrom_ = lines_.size() + (lines_.atLineStart() ? 0 : 1);
        return;
    }
    const std::size_t before = stamps_.size();
    // Walks back from the newest line and stops at the first one below stampFrom_, so the cost
    // depends on the new lines and not on the whole text. An empty last line is passed over and
    // gets the time at which its first byte arrives.
    for (std::size_t i = lines_.lineCount(); i-- > 0;) {
        const qsizetype start = lines_.lineStart(i);
        if (start < stampFrom_)
            break;
        if (start < lines_.size()) // a line that holds a byte already
            stamps_.push_back({start, arrivalMs_, sentFrom_ >= 0});
    }
    // The walk collected the new stamps backwards. Only that part is turned round, which keeps
    // stamps_ ascending for the binary searches in stampAt() and dropFront(); stampFrom_ then
    // moves past the last one so that no line is stamped twice.
    std::reverse(stamps_.begin() + static_cast<std::ptrdiff_t>(before), stamps_.end());
    if (stamps_.size() > before)
        stampFrom_ = stamps_.back().offset + 1;
}

const ByteArea::LineStamp* ByteArea::stampAt(qsizetype offset) const {
    const auto it = std::lower_bound(stamps_.begin(), stamps_.end(), offset,
                                     [](const LineStamp& s, qsizetype o) { return s.offset < o; });
    return it != stamps_.end() && it->offset == offset ? &*it : nullptr;
}

// Gives the marks in data bytes instead of area offsets. Hexadecimal text takes three characters
// per byte, so a break at offset 30 belongs to byte 10. restoreLineMarks() multiplies by the
// factor of its own layout, so marks taken in one layout can be put back in the other.
std::vector<AreaText::LineMark> ByteArea::lineMarks(bool hex) const {
    const qsizetype perByte = hex ? 3 : 1;
    std::vector<LineMark> out;
    for (qsizetype at : lines_.frameBreaks()) {
        LineMark m;
        m.dataOffset = at / perByte;
        m.frame = true;
        out.push_back(m);
    }
    for (const LineStamp& s : stamps_) {
        const qsizetype data = s.offset / perByte;
        // A stamp on the same byte as a frame break joins that mark; otherwise it is inserted at
        // its sorted place, so the list stays in data order.
        auto it = std::lower_bound(out.begin(), out.end(), data,
                                   [](const LineMark& m, qsizetype d) { return m.dataOffset < d; });
        if (it == out.end() || it->dataOffset != data) {
            LineMark m;
            m.dataOffset = data;
            it = out.insert(it, m);
        }
        it->stamped = true;
        it->msOfDay = s.msOfDay;
        it->sent = s.sent;
    }
    return out;
}

// Needs the bytes to be in lines_ already, since a stamp at or past their end is dropped. Breaks
// are added before the stamps are looked at, because a stamp is accepted only at a line start and
// a break may be what creates that start.
void ByteArea::restoreLineMarks(const std::vector<LineMark>& marks, bool hex) {
    const qsizetype perByte = hex ? 3 : 1;
    std::vector<qsizetype> breaks;
    for (const LineMark& m : marks)
        if (m.frame || (hex && m.stamped)) // in hexadecimal a stamp marks a frame
            breaks.push_back(m.dataOffset * perByte);
    lines_.addFrameBreaks(breaks);
    if (showStamps_) {
        std::vector<qsizetype> starts; // the line starts of the new index, in order
        for (std::size_t i = 0; i < lines_.lineCount(); ++i)
            starts.push_back(lines_.lineStart(i));
        stamps_.clear();
        for (const LineMark& m : marks) {
            const qsizetype at = m.dataOffset * perByte;
            if (m.stamped && at < lines_.size() &&
                std::binary_search(starts.begin(), starts.end(), at))
                stamps_.push_back({at, m.msOfDay, m.sent});
        }
    }
    ++revision_;
    viewStale_ = true;
    scheduleFrame();
}

int ByteArea::textLeft() const {
    return kMargin + stampCells() * cellWidth_;
}

void ByteArea::breakLine() {
    if (lines_.hasPendingTail()) // the frame has ended: what it left unfinished shows as it is
        settleTail();
    lines_.breakLine();
    ++revision_;
}

void ByteArea::clear() {
    ++revision_;
    lines_.clear();
    stamps_.clear();
    stampFrom_ = 0;
    arrivalKnown_ = false;
    droppedOlder_ = false;
    anchor_ = cursor_ = 0;
    // updateScrollRange() below brings the view up to date at once, so a frame that is still
    // pending finds nothing to sync and just repaints. A kept top offset would refer to bytes that
    // are gone.
    viewStale_ = false;
    keptTop_ = -1;
    sent_.clear();
    setNewDataBelow(false);
    updateScrollRange(true);
}

void ByteArea::setPlainText(const QString& text) {
    clear();
    append(encodeText(text, lines_.encoding()));
}

void ByteArea::setEncoding(TextEncoding encoding) {
    if (encoding == lines_.encoding())
        return;
    lines_.setEncoding(encoding);
    ++revision_;
    // Read before the range changes: another encoding can wrap the text into a different number of
    // rows, and a view at the bottom would no longer count as being there. resizeEvent() keeps the
    // same order.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollRange(atEnd);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Takes only what fits below limit_: with a limit of 1000 and 990 bytes held, 10 of 25 new bytes
// go in and the rest is left out without notice. A caller that wants the newest data has to make
// room with dropFront() first.
void ByteArea::append(const QByteArray& bytes) {
    const qsizetype room = limit_ - lines_.size();
    if (room <= 0 || bytes.isEmpty())
        return;
    lines_.append(bytes.size() <= room ? bytes : bytes.left(room));
    if (showStamps_)
        stampNewLines();
    // Every append restarts the wait: the tail settles only once the data has paused.
    if (lines_.hasPendingTail())
        settleTimer_.start(kSettleMs);
    else
        settleTimer_.stop();
    ++revision_;
    viewStale_ = true;
    scheduleFrame();
}

// One pending frame serves all the appends that come before it, so a burst is drawn once. If the
// last frame was 6 ms ago the timer waits 10 ms; after 16 ms or more, or before the first frame,
// it fires as soon as the event loop runs.
void ByteArea::scheduleFrame() {
    if (frameTimer_.isActive())
        return;
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMs;
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void ByteArea::showFrame() {
    sinceFrame_.restart();
    syncView();
    viewport()->update();
    if (QAccessible::isActive()) { // assistive technologies read the text anew when they ask
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void ByteArea::setSelection(qsizetype anchor, qsizetype cursor) {
    anchor_ = std::clamp<qsizetype>(anchor, 0, lines_.size());
    cursor_ = std::clamp<qsizetype>(cursor, 0, lines_.size());
    viewport()->update();
}

// Gives an empty rectangle for a row outside the view. The comparison lets one row past the last
// whole one through, because paintEvent() also draws the row cut off at the bottom.
QRect ByteArea::rectAt(qsizetype offset) {
    syncView();
    const ByteLines::Place place = lines_.placeOf(offset, columns());
    const qsizetype viewRow = place.row + noteRows() - verticalScrollBar()->value();
    if (viewRow < 0 || viewRow > visibleRowCount())
        return {};
    return {textLeft() + place.cell * cellWidth_, kMargin + static_cast<int>(viewRow) * rowHeight_,
            cellWidth_, rowHeight_};
}

// A row already in view causes no scrolling; another one becomes the top row, or comes as near to
// it as the range allows. With 20 rows from 100 on in view, row 119 changes nothing and row 120
// moves to the top.
void ByteArea::scrollTo(qsizetype offset) {
    syncView();
    const qsizetype row = lines_.placeOf(offset, columns()).row + noteRows();
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value() || row >= bar->value() + visibleRowCount())
        bar->setValue(static_cast<int>(std::min<qsizetype>(row, INT_MAX)));
}

void ByteArea::syncView() {
    if (!viewStale_)
        return;
    viewStale_ = false;
    // atEnd() still compares with the range from before the new data, which is what decides
    // whether the view was following the end. A kept top offset means that the view was scrolled
    // up when dropFront() ran, and it takes precedence.
    if (!keepPlace_ || (atEnd() && keptTop_ < 0)) {
        updateScrollRange(true); // the end of what arrived stays in view
        return;
    }
    // Scrolled up: the row that was at the top stays there.
    const qsizetype top = keptTop_ >= 0 ? keptTop_ : topOffset();
    keptTop_ = -1;
    updateScrollRange(false);
    const qsizetype row = lines_.placeOf(top, columns()).row + noteRows();
    verticalScrollBar()->setValue(static_cast<int>(std::min<qsizetype>(row, INT_MAX)));
    setNewDataBelow(!atEnd());
}

void ByteArea::setNewDataBelow(bool below) {
    if (below == newDataBelow_)
        return;
    newDataBelow_ = below;
    // The note is only drawn; assistive technologies read it as the area's description, and
    // setting that announces the change.
    setAccessibleDescription(below ? newDataNote() : QString());
}

// When the view is scrolled up, the offset of its top row is saved before anything is removed,
// since the old scroll value would point at other bytes afterwards. syncView() runs first so that
// the scroll bar matches the rows it is read against.
void ByteArea::dropFront(qsizetype count) {
    if (keepPlace_ && !atEnd()) {
        syncView();
        keptTop_ = topOffset();
    }
    // The shifts below use the count that lines_ returns, not the one asked for. With 100 dropped,
    // the sent range (80, 150) becomes (0, 50) and (20, 100) disappears; a stamp at 99 is erased
    // and one at 100 moves to 0.
    count = lines_.dropFront(count);
    std::vector<std::pair<qsizetype, qsizetype>> sent;
    for (const auto& [from, to] : sent_)
        if (to > count)
            sent.emplace_back(std::max<qsizetype>(0, from - count), to - count);
    sent_ = std::move(sent);
    const auto firstStamp =
        std::lower_bound(stamps_.begin(), stamps_.end(), count,
                         [](const LineStamp& s, qsizetype o) { return s.offset < o; });
    stamps_.erase(stamps_.begin(), firstStamp);
    for (LineStamp& stamp : stamps_)
        stamp.offset -= count;
    stampFrom_ = std::max<qsizetype>(0, stampFrom_ - count);
    if (keptTop_ >= 0)
        keptTop_ = std::max<qsizetype>(0, keptTop_ - count);
    ++revision_;
    anchor_ = std::max<qsizetype>(0, anchor_ - count);
    cursor_ = std::max<qsizetype>(0, cursor_ - count);
    droppedOlder_ = true;
    viewStale_ = true;
    scheduleFrame();
}

void ByteArea::setDroppedOlder(bool dropped) {
    droppedOlder_ = dropped;
    ++revision_;
    viewStale_ = true;
    scheduleFrame();
}

// The note takes up a row of the view. At scroll value 0 it stands first and one data row fewer is
// fetched; with the note above the data, value 5 starts at data row 4.
std::vector<ByteLines::Row> ByteArea::rowsInView(qsizetype count, bool& noteInView) {
    const qsizetype first = verticalScrollBar()->value();
    noteInView = droppedOlder_ && first == 0;
    if (noteInView)
        return lines_.rows(0, count - 1, columns());
    return lines_.rows(first - noteRows(), count, columns());
}

// Changes wrapping and searching only. The bytes in lines_ are not converted, so they have to be
// in the matching layout already.
void ByteArea::setHexLayout(bool on) {
    hexLayout_ = on;
    updateScrollRange(true);
}

// At least 1, so wrapping always has a column to work with. A viewport 814 pixels wide with
// 8-pixel cells and no stamps gives 808 / 8 - 1 = 100 columns, cut to 99 for hexadecimal text so
// that a row holds 33 whole pairs.
int ByteArea::columns() const {
    // One cell is kept free at the right for a wide character that starts in the last cell.
    const int cols =
        std::max(1, (viewport()->width() - 2 * kMargin) / cellWidth_ - 1 - stampCells());
    // Hexadecimal text wraps between pairs ("%02X " takes three cells).
    return hexLayout_ && cols >= 3 ? cols - cols % 3 : cols;
}

int ByteArea::visibleRowCount() const {
    return std::max(1, (viewport()->height() - kMargin) / rowHeight_);
}

void ByteArea::updateScrollRange(bool toEnd) {
    QScrollBar* bar = verticalScrollBar();
    const qsizetype rows = lines_.rowCount(columns()) + noteRows();
    const int visible = visibleRowCount();
    // The largest value puts the last row at the bottom: 501 rows with 20 visible give 481. With
    // fewer rows than fit it is 0, and atEnd() then holds. The upper bound is there because a
    // scroll bar counts in int.
    const auto maxValue = static_cast<int>(std::clamp<qsizetype>(rows - visible, 0, INT_MAX));
    bar->setRange(0, maxValue);
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    if (toEnd)
        bar->setValue(maxValue);
    viewport()->update();
}

void ByteArea::resizeEvent(QResizeEvent* event) {
    syncView();
    QAbstractScrollArea::resizeEvent(event);
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollRange(atEnd);
}

QString ByteArea::rowText(const ByteLines::Row& row) const {
    QString text;
    lines_.appendShown(text, row.begin, row.end, nullptr, row.column);
    return text;
}

qsizetype ByteArea::offsetAt(QPoint point) {
    syncView();
    const qsizetype row =
        verticalScrollBar()->value() - noteRows() + std::max(0, point.y() - kMargin) / rowHeight_;
    if (row < 0)
        return 0; // on the note
    // Half a cell is added so that a click goes to the nearer edge of a glyph: with 8-pixel cells,
    // 3 pixels into the text gives cell 0 and 5 pixels gives cell 1.
    return offsetAtRowCell(row, std::max(0, point.x() - textLeft() + cellWidth_ / 2) / cellWidth_);
}

// Returns the start of the glyph that covers the wanted cell, so a wide character is never split:
// cell 1 of a glyph on cells 0 and 1 gives its first byte. Glyphs without cells are stepped over.
// A cell past the row gives the row's end, and a row past the text gives the end of the data.
qsizetype ByteArea::offsetAtRowCell(qsizetype row, int wanted) {
    const auto rows = lines_.rows(row, 1, columns());
    if (rows.empty())
        return lines_.size();
    int cell = 0;
    Glyph g;
    qsizetype pos = rows[0].begin;
    while (pos < rows[0].end && lines_.glyphAt(pos, g, rows[0].column + cell)) {
        if (cell + g.cells > wanted && g.cells > 0)
            break;
        cell += g.cells;
        pos += g.bytes;
    }
    return pos;
}

void ByteArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        cursor_ = offsetAt(event->position().toPoint());
        if (!(event->modifiers() & Qt::ShiftModifier))
            anchor_ = cursor_; // Shift+click extends the selection from its anchor
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ByteArea::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        cursor_ = offsetAt(event->position().toPoint());
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ByteArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // A word: the run of bytes around the point that are neither blanks nor control bytes
    // (bytes of multi-byte characters are never either, so characters stay whole).
    const QByteArray& d = lines_.bytes();
    const qsizetype at = offsetAt(event->position().toPoint());
    auto inWord = [&d](qsizetype i) {
        const auto b = static_cast<unsigned char>(d[i]);
        return b > 0x20 && b != 0x7F;
    };
    // The walk left looks at the byte before from, so a click just behind a word still picks that
    // word. Between two blanks the selection is empty.
    qsizetype from = at, to = at;
    while (from > 0 && inWord(from - 1))
        --from;
    while (to < lines_.size() && inWord(to))
        ++to;
    setSelection(from, to);
}

void ByteArea::selectAll() {
    setSelection(0, lines_.size());
}

// A 0x07 byte at a marked position stands for a received zero and is copied as one; an unmarked
// 0x07 stays as it is. The text between such positions is decoded piece by piece, so the bytes 41
// 07 42 with a mark at 1 become A, a zero character and B.
QString ByteArea::copyText(qsizetype start, qsizetype end) const {
    const QByteArray& d = lines_.bytes();
    start = std::clamp<qsizetype>(start, 0, d.size());
    end = std::clamp<qsizetype>(end, start, d.size());
    QString out;
    qsizetype from = start;
    if (const ZeroMarkList* marks = lines_.zeroMarks()) {
        const auto& positions = marks->positions();
        for (auto it = std::lower_bound(positions.begin(), positions.end(),
                                        static_cast<std::uint32_t>(start));
             it != positions.end() && static_cast<qsizetype>(*it) < end; ++it) {
            const auto p = static_cast<qsizetype>(*it);
            if (d[p] != '\x07')
                continue;
            out += decodeText(d.mid(from, p - from), lines_.encoding());
            out += QChar(0); // a received zero, as the send areas take it back
            from = p + 1;
        }
    }
    out += decodeText(d.mid(from, end - from), lines_.encoding());
    return out;
}

void ByteArea::copySelection() const {
    if (selectionEnd() > selectionStart())
        QApplication::clipboard()->setText(copyText(selectionStart(), selectionEnd()));
}

void ByteArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("复制(&C)"), this, [this] { copySelection(); })
        ->setEnabled(selectionEnd() > selectionStart());
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, &ByteArea::selectAll)
        ->setEnabled(lines_.size() > 0);
    menu.exec(event->globalPos());
}

qsizetype ByteArea::nextGlyphStart(qsizetype offset) const {
    Glyph g;
    if (offset >= lines_.size() || !lines_.glyphAt(offset, g, 0))
        return lines_.size();
    return offset + g.bytes;
}

// Tries up to four bytes back for an offset where a glyph starts. If none is found it still goes
// back one byte, so the cursor cannot get stuck; at offset 0 it stays there.
qsizetype ByteArea::previousGlyphStart(qsizetype offset) const {
    for (qsizetype p = offset - 1; p >= std::max<qsizetype>(0, offset - 4); --p)
        if (lines_.glyphStartAtOrAfter(p) == p)
            return p;
    return std::max<qsizetype>(0, offset - 1);
}

// Returns false for keys it does not handle, and the caller passes those on. Up and Down aim for
// the cell the cursor is in now, so after a short row the cursor goes on from that row's end.
// Without Shift the anchor follows the cursor, which drops the selection.
bool ByteArea::moveCursorByKey(QKeyEvent* event) {
    syncView();
    const int cols = columns();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const ByteLines::Place place = lines_.placeOf(cursor_, cols);
    qsizetype to = cursor_;
    switch (event->key()) {
    case Qt::Key_Left:
        to = previousGlyphStart(cursor_);
        break;
    case Qt::Key_Right:
        to = nextGlyphStart(cursor_);
        break;
    case Qt::Key_Up:
        to = place.row > 0 ? offsetAtRowCell(place.row - 1, place.cell) : 0;
        break;
    case Qt::Key_Down:
        to = place.row + 1 < lines_.rowCount(cols) ? offsetAtRowCell(place.row + 1, place.cell)
                                                   : lines_.size();
        break;
    case Qt::Key_Home:
        to = ctrl ? 0 : offsetAtRowCell(place.row, 0);
        break;
    case Qt::Key_End: {
        const auto rows = lines_.rows(place.row, 1, cols);
        to = ctrl || rows.empty() ? lines_.size() : rows[0].end;
        break;
    }
    default:
        return false;
    }
    cursor_ = std::clamp<qsizetype>(to, 0, lines_.size());
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = cursor_;
    scrollTo(cursor_);
    viewport()->update();
    return true;
}

QStringList ByteArea::visibleRows() {
    syncView();
    QStringList out;
    bool note = false;
    const auto rows = rowsInView(visibleRowCount(), note);
    if (note)
        out.append(droppedNote());
    for (const auto& row : rows) {
        // A stamp belongs to the first row of a line; rows that continue a wrapped line have a
        // column above 0 and get none.
        const LineStamp* stamp = showStamps_ && row.column == 0 ? stampAt(row.begin) : nullptr;
        out.append(stamp ? stampText(stamp->msOfDay, stamp->sent) + rowText(row) : rowText(row));
    }
    return out;
}

void ByteArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFontMetrics fm(font());
    const QColor textColor = palette().color(QPalette::Text);
    const QColor selBack = palette().color(QPalette::Highlight).lighter(160);
    const qsizetype selStart = selectionStart(), selEnd = selectionEnd();
    const QByteArray& d = lines_.bytes();
    bool note = false;
    // One row more than fits whole, for the row cut off at the bottom edge.
    const auto rows = rowsInView(visibleRowCount() + 1, note);
    if (!coverage_)
        coverage_ = std::make_unique<FontCoverage>(font());
    // The search's matches that touch the rows in view, in order.
    std::vector<std::pair<qsizetype, qsizetype>> found;
    if (!highlight_.isEmpty() && !rows.empty()) {
        // Starts early enough to catch a match that begins above the view and reaches into it:
        // with a needle of 5 bytes and a first row at 100, the search starts at 96. In hexadecimal
        // layout only offsets divisible by 3 count, where a pair begins. The cap bounds the work
        // of one paint.
        const qsizetype from = std::max<qsizetype>(0, rows.front().begin - highlight_.size() + 1);
        for (qsizetype at = d.indexOf(highlight_, from);
             at >= 0 && at < rows.back().end && found.size() < 4096;
             at = d.indexOf(highlight_, at + 1))
            if (!highlightHex_ || at % 3 == 0)
                found.emplace_back(at, at + highlight_.size());
    }
    // Both indices only move forward, which works because glyphs are visited in ascending order
    // and both lists are sorted by start and by end. Matches share one length, so this holds even
    // where they overlap.
    std::size_t nextFound = 0;
    std::size_t nextSent = 0;
    const QColor sentColor(0x10, 0x50, 0xC0); // what the terminal sent (显示发送)
    const QColor foundBack(0xFF, 0xE0, 0x60);
    const QColor stampColor(0x30, 0x80, 0x40); // 显示时间戳
    const int left = textLeft();
    int y = kMargin + fm.ascent();
    if (note) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(kMargin, y, droppedNote());
        y += rowHeight_;
    }
    for (const auto& row : rows) {
        if (const LineStamp* stamp =
                showStamps_ && row.column == 0 ? stampAt(row.begin) : nullptr) {
            painter.setPen(stampColor);
            painter.drawText(kMargin, y, stampText(stamp->msOfDay, stamp->sent));
        }
        // Runs of one-cell characters go out in one call; wide characters and marks are placed
        // on their own cells so that the grid holds whatever the fallback font's widths are.
        int cell = 0;
        QString run;
        int runCell = 0;
        bool runSent = false;
        // Draws the collected run and empties it, so that runCell is set anew for the next one. A
        // run must cover neighbouring cells in one colour; without a flush at a tab or wide glyph,
        // the text after it would close up against the text before it.
        auto flush = [&] {
            if (run.isEmpty())
                return;
            painter.setPen(runSent ? sentColor : textColor);
            painter.drawText(left + runCell * cellWidth_, y, run);
            run.clear();
        };
        Glyph g;
        for (qsizetype pos = row.begin; pos < row.end;) {
            if (!lines_.glyphAt(pos, g, row.column + static_cast<std::uint64_t>(cell)))
                break;
            // Read before pos moves on. From the next line, the glyph covers the bytes from pos -
            // g.bytes up to pos, and the tests below rely on that.
            const auto first = static_cast<unsigned char>(d[pos]);
            pos += g.bytes;
            // Glyphs without cells draw nothing, but pos has already passed them, so the loop
            // still advances.
            if (g.cells == 0)
                continue;
            const int x = left + cell * cellWidth_;
            // A glyph counts as selected only when all its bytes lie in the selection, whereas a
            // match or sent range colours it as soon as one byte is touched.
            const bool selected = pos - g.bytes >= selStart && pos <= selEnd;
            while (nextFound < found.size() && found[nextFound].second <= pos - g.bytes)
                ++nextFound;
            while (nextSent < sent_.size() && sent_[nextSent].second <= pos - g.bytes)
                ++nextSent;
            const bool isSent = nextSent < sent_.size() && sent_[nextSent].first < pos;
            if (isSent != runSent) {
                // The flush comes before runSent changes, since the collected characters still
                // need the old colour.
                flush();
                runSent = isSent;
            }
            if (!selected && nextFound < found.size() && found[nextFound].first < pos) {
                flush();
                painter.fillRect(x, y - fm.ascent(), g.cells * cellWidth_, fm.height(), foundBack);
            }
            if (selected) {
                flush();
                painter.fillRect(x, y - fm.ascent(), g.cells * cellWidth_, fm.height(), selBack);
            }
            if (g.kind == Glyph::Kind::Char && g.cells == 1 && g.codePoint < 0x80) {
                if (run.isEmpty())
                    runCell = cell;
                run.append(QChar(static_cast<char16_t>(g.codePoint)));
            } else if (g.kind == Glyph::Kind::Tab) {
                flush(); // blank cells up to the next stop
            } else if (isMarkGlyph(g)) {
                // A mark stands out from text that happens to read the same: its own colours.
                flush();
                painter.drawPixmap(x, y - fm.ascent(), markPicture(g, first, selected));
            } else if (coverage_->drawsAsCharacter(g.codePoint)) {
                flush();
                painter.setPen(isSent ? sentColor : textColor);
                painter.drawText(x, y, QString::fromUcs4(&g.codePoint, 1));
            } else {
                // No installed font has it: the box a font shows for it, without the lookup.
                flush();
                painter.setPen(isSent ? sentColor : textColor);
                painter.drawRect(x + 1, y - fm.ascent() + 2, g.cells * cellWidth_ - 3,
                                 fm.ascent() - 3);
            }
            cell += g.cells;
        }
        flush();
        y += rowHeight_;
    }
    if (newDataBelow_) {
        const QString note = newDataNote();
        const int w = fm.horizontalAdvance(note) + 2 * kMargin;
        const QRect box(viewport()->width() - w - kMargin,
                        viewport()->height() - rowHeight_ - kMargin, w, rowHeight_);
        painter.fillRect(box, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(box, Qt::AlignCenter, note);
    }
    if (hasFocus()) { // where the keyboard moves and selects from
        const QRect caret = rectAt(cursor_);
        if (!caret.isEmpty())
            painter.fillRect(caret.x(), caret.y(), 1, caret.height(), textColor);
    }
}

const QPixmap& ByteArea::markPicture(const Glyph& g, unsigned char firstByte, bool selected) {
    // A mark's label depends on its code point, and for an invalid byte on the byte itself.
    const quint32 what = g.codePoint == 0xFFFD ? 0x110000u + firstByte : g.codePoint;
    // Unicode ends at 0x10FFFF, so keys for invalid bytes cannot meet those of real code points:
    // byte 0x9C gives 0x11009C, and the selected form sets the top bit, 0x8011009C. The returned
    // reference points into the cache, so use it before the cache changes again.
    const quint32 key = what | (selected ? 0x80000000u : 0u);
    auto it = markPictures_.find(key);
    if (it != markPictures_.end())
        return *it;
    const qreal ratio = devicePixelRatioF();
    const QFontMetrics fm(font());
    // Sized in device pixels to stay sharp on scaled screens: with 8-pixel cells and a ratio of 2
    // it is 32 pixels wide but still covers two cells.
    QPixmap picture(QSize(2 * cellWidth_, fm.height()) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A mark stands out from text that happens to read the same: its own colours.
    picture.fill(selected ? palette().color(QPalette::Highlight).darker(130)
                          : QColor(0xA0, 0x40, 0x40));
    QPainter p(&picture);
    p.setFont(font());
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawText(0, fm.ascent(), markLabel(g, firstByte));
    p.end();
    return *markPictures_.insert(key, picture);
}

void ByteArea::changeEvent(QEvent* event) {
    // The pictures have the font and palette colours painted in, so either change makes them
    // stale; the coverage depends on the font alone.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        markPictures_.clear();
    if (event->type() == QEvent::FontChange)
        coverage_.reset();
    QAbstractScrollArea::changeEvent(event);
}

void ByteArea::keyPressEvent(QKeyEvent* event) {
    // The area is read-only: Ctrl+A selects everything, Ctrl+C copies the selection (all of
    // the text when nothing is selected).
    if (event->matches(QKeySequence::Find)) {
        findBar()->open();
        return;
    }
    if (event->key() == Qt::Key_F3 && findBar_) {
        findBar_->find(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        const qsizetype start = selectionStart(), end = selectionEnd();
        QApplication::clipboard()->setText(end > start ? copyText(start, end)
                                                       : copyText(0, lines_.size()));
        return;
    }
    // Comes after the shortcuts; keys it refuses, such as Page Up, go to the base class.
    if (moveCursorByKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace linkterm
