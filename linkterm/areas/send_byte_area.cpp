/*
 * Implements an editor whose content is bytes, shown as rows of fixed-width cells. Typing,
 * deleting and the input method end in replaceRange, which limits the insertion, records the undo
 * step, moves the zero marks, changes the bytes and then calls textChanged to bring rows_ up to
 * date; caret moves end in setSelection. Positions are byte offsets, and rowOf, cellOf and
 * offsetAt convert between them and the screen through rows_. revision_ counts text changes and
 * tells displayText when its cached text is stale. append and clear record no undo step and leave
 * the marks to their caller.
 */
#include "linkterm/areas/send_byte_area.h"

#include "linkterm/areas/area_view.h"
#include "linkterm/areas/send_area_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace linkterm {

namespace {

constexpr int kMargin = 3;

bool isSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

SendByteArea::SendByteArea(ZeroMarkList* marks, QWidget* parent)
    : QAbstractScrollArea(parent), marks_(marks) {
    InstallSendAreaAccessibility();
    const AreaCell cell = SetUpAreaView(this);
    cellWidth_ = cell.width;
    rowHeight_ = cell.height;
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
}

QEvent::Type SendByteArea::pasteRequestType() {
    // Registering hands out a new number on each call, so the static keeps the one that senders
    // and filters compare with.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// ---- content ----

void SendByteArea::clear() {
    // The conversion empties the area and keeps the marks itself.
    const bool hadText = !bytes_.isEmpty();
    undo_ = UndoState{};
    bytes_.clear();
    caret_ = anchor_ = 0;
    // Forces textChanged into a full layout, so its three arguments do not matter here.
    layoutValid_ = false;
    textChanged(0, 0, 0);
    if (hadText)
        noteAccessibleChange();
}

void SendByteArea::append(const QByteArray& bytes) {
    // The conversion writes its batches at the end and keeps the marks itself.
    const qsizetype room = limit_ - bytes_.size();
    // With a limit of 100 and 95 bytes held, a batch of 10 adds 5. The inner maximum covers an
    // area already above its limit, where room is negative.
    const qsizetype take = std::clamp<qsizetype>(bytes.size(), 0, std::max<qsizetype>(room, 0));
    if (take == 0)
        return;
    const qsizetype at = bytes_.size();
    undo_ = UndoState{};
    bytes_.append(bytes.constData(), take);
    caret_ = anchor_ = bytes_.size();
    textChanged(at, at, take);
    noteAccessibleChange();
    ensureCaretVisible();
}

void SendByteArea::setEncoding(TextEncoding encoding) {
    if (encoding == encoding_)
        return;
    // The bytes and their marks stay; only what they show changes.
    encoding_ = encoding;
    layoutValid_ = false;
    // Lays the rows out in the new encoding, which characterStart below depends on for its
    // starting points.
    textChanged(0, 0, 0);
    // The caret and the anchor go to the start of the character they now stand in, so that
    // typing never lands inside one.
    const auto characterStart = [this](qsizetype pos) {
        // AreaGlyphAt reads forward from a character's start, so the walk begins at the row's
        // start. For a two-byte character at 2, pos 3 gives p = 2 and next = 4, and the loop stops
        // with 2.
        qsizetype p = rows_[static_cast<std::size_t>(rowOf(pos))].begin;
        for (qsizetype next = p; p < pos; p = next) {
            next = p + AreaGlyphAt(bytes_, p, encoding_).bytes;
            if (next > pos)
                break;
        }
        return p;
    };
    anchor_ = characterStart(anchor_);
    caret_ = characterStart(caret_);
    noteAccessibleChange();
    ensureCaretVisible();
}

void SendByteArea::setHexLayout(bool on) {
    hexLayout_ = on;
    layoutValid_ = false;
    layout();
}

void SendByteArea::setPlainText(const QString& text) {
    // Cleared first, so that replaceRange finds no old marks to move.
    if (marks_)
        ClearZeroMarks(*marks_);
    // The whole old text goes, and its marks with it.
    replaceRange(0, bytes_.size(), TextToAreaBytes(text, encoding_));
    // replaceRange has just recorded the old bytes, with no marks since those were cleared above;
    // that step is dropped.
    undo_ = UndoState{};
    setCaret(0);
}

QString SendByteArea::plainText() const {
    return AreaBytesToText(bytes_, 0, bytes_.size(), marks_, encoding_);
}

QString SendByteArea::textOf(qsizetype from, qsizetype to) const {
    return AreaBytesToText(bytes_, from, to, marks_, encoding_);
}

// The range is clamped to the text, so a reversed one becomes an insertion at from. The order of
// the steps counts: the undo step and the marks are taken from the old state before bytes_
// changes, and textChanged runs after the change because it reads the new bytes. The caret ends
// behind the inserted bytes with nothing selected.
void SendByteArea::replaceRange(qsizetype from, qsizetype to, const AreaBytes& insert) {
    const qsizetype n = bytes_.size();
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    // The removed bytes free their space: with a limit of 10, 8 bytes held and 3 replaced, 5 may
    // go in.
    const qsizetype room = std::max<qsizetype>(0, limit_ - (n - (to - from)));
    qsizetype take = std::min(insert.bytes.size(), room);
    // A character that does not fit whole is left out whole.
    if (take < insert.bytes.size()) {
        // With two-byte characters and a take of 5, whole goes 0, 2, 4 and the next end, 6, is too
        // far, so 4 bytes go in.
        qsizetype whole = 0;
        for (qsizetype next = 0; whole < take; whole = next) {
            next = whole + AreaGlyphAt(insert.bytes, whole, encoding_).bytes;
            if (next > take)
                break;
        }
        take = whole;
    }
    if (take == 0 && from == to) {
        setCaret(from);
        return;
    }
    // A new undo step, unless this continues a run of typing.
    const bool typing = to == from && take > 0;
    // Insertions that each begin where the last one ended share one step: after a byte typed at 4,
    // typingEnd_ is 5, and a byte typed at 5 keeps the snapshot taken before the first.
    if (!(typing && from == typingEnd_ && undo_.valid)) {
        undo_.valid = true;
        undo_.bytes = bytes_;
        undo_.marks = marks_ ? marks_->positions() : std::vector<std::uint32_t>{};
        undo_.anchor = anchor_;
        undo_.caret = caret_;
    }
    // A removal or replacement sets -1, which no position equals, so the next insertion begins a
    // new step.
    typingEnd_ = typing ? from + take : -1;
    if (marks_ && (!marks_->empty() || !insert.zeros.empty())) {
        // Marks before the edit stay, marks inside it go with the removed bytes, the inserted
        // zeros are marked, and the marks after it move by the change in length.
        std::vector<std::uint32_t> updated;
        updated.reserve(marks_->positions().size() + insert.zeros.size());
        // Replacing [4, 7) by one byte gives a shift of -2, so a mark at 9 moves to 7.
        const auto shift = take - (to - from);
        // Three passes in order of position, so updated is ascending when both sources are.
        for (const std::uint32_t p : marks_->positions())
            if (p < from)
                updated.push_back(p);
        for (const qsizetype z : insert.zeros)
            if (z < take)
                updated.push_back(static_cast<std::uint32_t>(from + z));
        for (const std::uint32_t p : marks_->positions())
            if (p >= to)
                updated.push_back(static_cast<std::uint32_t>(p + shift));
        ClearZeroMarks(*marks_);
        for (const std::uint32_t p : updated)
            AppendZeroMark(*marks_, p);
    }
    bytes_.replace(from, to - from, insert.bytes.constData(), take);
    caret_ = anchor_ = from + take;
    textChanged(from, to, take - (to - from));
    noteAccessibleChange();
    ensureCaretVisible();
    restartBlink();
}

void SendByteArea::undo() {
    if (!undo_.valid)
        return;
    // The present state becomes the next step, so a second call restores it: undo and redo take
    // turns over one step.
    UndoState redo{true, bytes_, marks_ ? marks_->positions() : std::vector<std::uint32_t>{},
                   anchor_, caret_};
    bytes_ = undo_.bytes;
    if (marks_) {
        ClearZeroMarks(*marks_);
        for (const std::uint32_t p : undo_.marks)
            AppendZeroMark(*marks_, p);
    }
    anchor_ = std::min(undo_.anchor, bytes_.size());
    caret_ = std::min(undo_.caret, bytes_.size());
    undo_ = std::move(redo);
    // Ends the run of typing, so that the next insertion does not count as part of the step just
    // exchanged.
    typingEnd_ = -1;
    layoutValid_ = false;
    textChanged(0, 0, 0);
    noteAccessibleChange();
    ensureCaretVisible();
    restartBlink();
}

void SendByteArea::typeText(const QString& text) {
    replaceRange(selectionStart(), selectionEnd(), TextToAreaBytes(text, encoding_));
}

void SendByteArea::setSelection(qsizetype anchor, qsizetype caret) {
    const qsizetype n = bytes_.size();
    anchor = std::clamp<qsizetype>(anchor, 0, n);
    caret = std::clamp<qsizetype>(caret, 0, n);
    if (anchor == anchor_ && caret == caret_)
        return;
    const bool hadSelection = hasSelection();
    anchor_ = anchor;
    caret_ = caret;
    // displayText may have to build the whole text anew, so it is asked for only when someone
    // listens.
    if (QAccessible::isActive()) {
        const AreaDisplayText& shown = displayText();
        // The old selection counts too, so that its disappearance is announced.
        if (hadSelection || hasSelection()) {
            QAccessibleTextSelectionEvent sel(this,
                                              static_cast<int>(shown.unitOf(selectionStart())),
                                              static_cast<int>(shown.unitOf(selectionEnd())));
            QAccessible::updateAccessibility(&sel);
        }
        QAccessibleTextCursorEvent ev(this, static_cast<int>(shown.unitOf(caret_)));
        QAccessible::updateAccessibility(&ev);
    }
    ensureCaretVisible();
    restartBlink();
}

// The text is built once per revision_. The reference points at the cache itself, so a call after
// the next edit changes what an earlier caller holds.
const AreaDisplayText& SendByteArea::displayText() const {
    if (displayRevision_ != revision_) {
        display_ = DisplayTextOf(bytes_, marks_, encoding_);
        displayRevision_ = revision_;
    }
    return display_;
}

void SendByteArea::noteAccessibleChange() {
    // One update per burst of edits (a conversion appends in many batches), sent once the
    // user-interface thread is free again, with the text before and after the burst.
    if (!QAccessible::isActive() || accessiblePending_)
        return;
    accessiblePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset first, so an edit made from here on queues an update of its own.
            accessiblePending_ = false;
            const QString before = announced_;
            announced_ = displayText().text;
            // The common head and tail are cut off to report just the difference: abcd to abXcd
            // gives head 2 and tail 2, nothing removed and X inserted.
            qsizetype head = 0;
            const qsizetype common = std::min(before.size(), announced_.size());
            while (head < common && before[head] == announced_[head])
                ++head;
            qsizetype tail = 0;
            // The tail may not reach into the head: from aa to aaa, head is 2, no tail is left to
            // count, and one a is reported as inserted.
            while (tail < common - head &&
                   before[before.size() - 1 - tail] == announced_[announced_.size() - 1 - tail])
                ++tail;
            QAccessibleTextUpdateEvent ev(this, static_cast<int>(head),
                                          before.mid(head, before.size() - head - tail),
                                          announced_.mid(head, announced_.size() - head - tail));
            QAccessible::updateAccessibility(&ev);
        },
        Qt::QueuedConnection);
}

void SendByteArea::copy() const {
    if (hasSelection())
        QApplication::clipboard()->setText(textOf(selectionStart(), selectionEnd()));
}

void SendByteArea::cut() {
    if (!hasSelection())
        return;
    copy();
    replaceRange(selectionStart(), selectionEnd(), AreaBytes{});
}

void SendByteArea::paste() {
    // Sent as an event so that an event filter on the area can set the caret before event hands
    // over to doPaste.
    QEvent request(pasteRequestType());
    QCoreApplication::sendEvent(this, &request);
}

void SendByteArea::doPaste() {
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        typeText(text);
}

// ---- caret ----

void SendByteArea::setLineCaret() {
    blockCaret_ = false;
    blockSize_ = QSize();
    viewport()->update();
}

void SendByteArea::setBlockCaret(QSize size) {
    blockCaret_ = true;
    blockSize_ = size;
    restartBlink();
}

QRect SendByteArea::caretRect() {
    if (blockCaret_ && blockSize_.isEmpty())
        return QRect();
    const qsizetype row = rowOf(caret_);
    const int x = kMargin + cellOf(caret_) * cellWidth_;
    // The scroll bar's value is the first visible row. With rows of 16 pixels, row 12 under a
    // value of 10 lies at 3 + 2 * 16 = 35; a row scrolled off above gives a negative y.
    const int y = kMargin + static_cast<int>(row - verticalScrollBar()->value()) * rowHeight_;
    if (blockCaret_)
        return QRect(x, y, blockSize_.width(), blockSize_.height());
    return QRect(x, y, 1, rowHeight_);
}

QRect SendByteArea::glyphRect(qsizetype pos) {
    const qsizetype row = rowOf(pos);
    const int x = kMargin + cellOf(pos) * cellWidth_;
    const int y = kMargin + static_cast<int>(row - verticalScrollBar()->value()) * rowHeight_;
    const int cells =
        pos < bytes_.size() ? std::max(AreaGlyphAt(bytes_, pos, encoding_).cells, 1) : 1;
    return QRect(x, y, cells * cellWidth_, rowHeight_);
}

void SendByteArea::restartBlink() {
    // The caret shows at once after an edit or a move. The flash time covers on and off together,
    // so 1000 ms makes the timer fire after 500; at 0 the caret stays on.
    blinkOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

void SendByteArea::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    blinkOn_ = !blinkOn_;
    viewport()->update();
}

void SendByteArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
}

void SendByteArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

// ---- layout ----

int SendByteArea::columns() const {
    // One cell stays free at the right. A viewport of 486 pixels with cells of 8 gives 480 / 8 - 1
    // = 59 columns, and 57, or 19 pairs, in hexadecimal layout.
    const int cols = std::max(1, (viewport()->width() - 2 * kMargin) / cellWidth_ - 1);
    // Hexadecimal text wraps between pairs ("%02X " takes three cells).
    return hexLayout_ && cols >= 3 ? cols - cols % 3 : cols;
}

int SendByteArea::visibleRowCount() const {
    // Counts whole rows only; paintEvent draws one more for the part of a row at the bottom.
    return std::max(1, (viewport()->height() - kMargin) / rowHeight_);
}

// from and oldTo are offsets in the old text, as the old rows still are, while bytes_ already
// holds the new one; delta is the change in length.
void SendByteArea::textChanged(qsizetype from, qsizetype oldTo, qsizetype delta) {
    ++revision_;
    viewport()->update();
    if (!layoutValid_ || rows_.empty() || layoutCols_ != columns()) {
        layoutValid_ = false;
        layout();
        return;
    }
    // Rows before the one above the change keep their bytes and their breaks. From there the
    // rows are laid out again until one starts where an old row after the change started (moved
    // by the change in length): from a row's start the layout depends only on the bytes that
    // follow, so every old row from there on stays as it was, moved.
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), from,
                                     [](qsizetype p, const Row& r) { return p < r.begin; });
    // For a change in row 5, upper_bound stops at row 6 and keep is 4: row 4 is laid out again
    // because what now follows it may fit on its end.
    const auto keep = static_cast<std::size_t>(std::max<qsizetype>(0, (it - rows_.begin()) - 2));
    const qsizetype begin = rows_[keep].begin;
    std::vector<Row> old(rows_.begin() + static_cast<std::ptrdiff_t>(keep), rows_.end());
    rows_.resize(keep);
    auto next = std::lower_bound(old.begin(), old.end(), oldTo,
                                 [](const Row& r, qsizetype p) { return r.begin < p; });
    // next only moves forward, as row starts ascend in both lists. After an insertion of 2 bytes
    // an old row at 40 is met by a new one starting at 42.
    const bool rejoined = layoutRows(begin, [&](qsizetype rowBegin) {
        while (next != old.end() && next->begin + delta < rowBegin)
            ++next;
        return next != old.end() && next->begin + delta == rowBegin;
    });
    // Without a meeting point layoutRows has run to the end of the text and added the last row
    // itself.
    if (rejoined)
        for (; next != old.end(); ++next)
            rows_.push_back({next->begin + delta, next->end + delta});
    updateScrollRange();
}

void SendByteArea::layout() {
    const int cols = columns();
    if (layoutValid_ && cols == layoutCols_)
        return;
    rows_.clear();
    layoutCols_ = cols;
    layoutRows(0, [](qsizetype) { return false; });
    layoutValid_ = true;
    updateScrollRange();
}

// Appends rows to rows_ from begin, which must be a character's start. rejoin is asked at each new
// row start; when it agrees, the function returns true without adding the row that starts there. A
// row's end leaves out its line break, so an end below the next row's begin marks a break, and an
// end equal to it a wrapped row.
template <class Rejoin> bool SendByteArea::layoutRows(qsizetype begin, Rejoin rejoin) {
    const int cols = layoutCols_;
    const qsizetype n = bytes_.size();
    qsizetype pos = begin;
    int cell = 0;
    while (pos < n) {
        const Glyph g = AreaGlyphAt(bytes_, pos, encoding_);
        if (g.kind == Glyph::Kind::Break) {
            // For ab CR LF cd the rows are [0, 2) and [4, 6). The test against begin keeps the end
            // from falling before the row's start.
            const bool crlf = pos > begin && bytes_[pos - 1] == '\r';
            rows_.push_back({begin, crlf ? pos - 1 : pos});
            begin = ++pos;
            cell = 0;
            if (rejoin(begin))
                return true;
            continue;
        }
        // A glyph without a width stays on the row of the one before it, and a glyph wider than
        // the row still gets placed when the row is empty, so the loop advances.
        if (g.cells > 0 && cell > 0 && cell + g.cells > cols) {
            rows_.push_back({begin, pos});
            begin = pos;
            cell = 0;
            if (rejoin(begin))
                return true;
        }
        cell += g.cells;
        pos += g.bytes;
    }
    // Runs for empty text as well and after a final line break, so a full layout leaves at least
    // one row.
    rows_.push_back({begin, n});
    return false;
}

void SendByteArea::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRowCount();
    bar->setRange(0, std::max(0, static_cast<int>(rows_.size()) - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

void SendByteArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layout();
    // layout returns early when the columns are the same, but a new height alone changes the range
    // too.
    updateScrollRange();
    ensureCaretVisible();
}

qsizetype SendByteArea::rowOf(qsizetype pos) {
    layout();
    // The last row that begins at or before pos. With rows beginning at 0, 10 and 20, pos 10 is in
    // row 1; a position within a line break belongs to the row before it.
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), pos,
                                     [](qsizetype p, const Row& r) { return p < r.begin; });
    return std::max<qsizetype>(0, (it - rows_.begin()) - 1);
}

int SendByteArea::cellOf(qsizetype pos) {
    const Row& row = rows_[static_cast<std::size_t>(rowOf(pos))];
    int cells = 0;
    for (qsizetype p = row.begin; p < std::min(pos, row.end);) {
        const Glyph g = AreaGlyphAt(bytes_, p, encoding_);
        cells += g.cells;
        p += g.bytes;
    }
    return cells;
}

qsizetype SendByteArea::offsetInRow(qsizetype rowIndex, int cell) {
    layout();
    rowIndex = std::clamp<qsizetype>(rowIndex, 0, static_cast<qsizetype>(rows_.size()) - 1);
    const Row& row = rows_[static_cast<std::size_t>(rowIndex)];
    // The boundary nearest to the cell's left edge: a glyph is passed once the cell lies in its
    // right half or beyond.
    qsizetype pos = row.begin;
    int at = 0;
    while (pos < row.end) {
        const Glyph g = AreaGlyphAt(bytes_, pos, encoding_);
        // For a glyph two cells wide at cell 4, a wanted cell of 4 gives 8 < 10 and stops before
        // it, while 5 gives 10 < 10 and passes it. A glyph of no width at the wanted cell is
        // passed too, so the position lands behind it.
        if (2 * cell < 2 * at + g.cells)
            break;
        at += g.cells;
        pos += g.bytes;
    }
    return std::min(pos, row.end);
}

qsizetype SendByteArea::offsetAt(QPoint point) {
    layout();
    const qsizetype row =
        verticalScrollBar()->value() + std::max(0, point.y() - kMargin) / rowHeight_;
    // Below the last row the point counts for the last one. Half a cell is added before dividing:
    // with cells of 8, x = 6 gives 7 / 8 = 0 and x = 8 gives 9 / 8 = 1.
    if (row >= static_cast<qsizetype>(rows_.size()))
        return offsetInRow(static_cast<qsizetype>(rows_.size()) - 1,
                           std::max(0, point.x() - kMargin + cellWidth_ / 2) / cellWidth_);
    return offsetInRow(row, std::max(0, point.x() - kMargin + cellWidth_ / 2) / cellWidth_);
}

qsizetype SendByteArea::previousBoundary(qsizetype pos) {
    if (pos <= 0)
        return 0;
    const qsizetype r = rowOf(pos);
    qsizetype begin = rows_[static_cast<std::size_t>(r)].begin;
    if (pos == begin) {
        if (r == 0)
            return 0;
        const Row& prev = rows_[static_cast<std::size_t>(r - 1)];
        // A gap between the rows is a line break; without one the row above was wrapped, and its
        // last character is the one to step over.
        if (prev.end < begin)
            return prev.end; // over the line break, CR LF as one
        begin = prev.begin;
    }
    qsizetype last = begin;
    // Walks forward from a known boundary, because a byte alone does not tell where its character
    // starts.
    for (qsizetype p = begin; p < pos;) {
        last = p;
        p += AreaGlyphAt(bytes_, p, encoding_).bytes;
    }
    return last;
}

qsizetype SendByteArea::nextBoundary(qsizetype pos) {
    const qsizetype r = rowOf(pos);
    const Row& row = rows_[static_cast<std::size_t>(r)];
    // At a row's end the step goes over the line break to the next row's start, and at the end of
    // the text it stays.
    if (pos >= row.end)
        return r + 1 < static_cast<qsizetype>(rows_.size())
                   ? rows_[static_cast<std::size_t>(r + 1)].begin
                   : bytes_.size();
    return pos + AreaGlyphAt(bytes_, pos, encoding_).bytes;
}

qsizetype SendByteArea::wordStart(qsizetype pos) const {
    while (pos > 0 && !isSpaceByte(bytes_[pos - 1]))
        --pos;
    return pos;
}

qsizetype SendByteArea::wordEnd(qsizetype pos) const {
    while (pos < bytes_.size() && !isSpaceByte(bytes_[pos]))
        ++pos;
    return pos;
}

void SendByteArea::ensureCaretVisible() {
    const qsizetype row = rowOf(caret_);
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRowCount();
    // Scrolls no further than needed: with 20 rows visible, row 30 sets the value 11 and becomes
    // the bottom row.
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + visible)
        bar->setValue(static_cast<int>(row - visible + 1));
}

// ---- painting ----

QString SendByteArea::rowText(const Row& row) const {
    QString text;
    for (qsizetype pos = row.begin; pos < row.end;) {
        const Glyph g = AreaGlyphAt(bytes_, pos, encoding_);
        const auto first = static_cast<unsigned char>(bytes_[pos]);
        // A zero byte is kept as 0x07 with its position marked, so the value alone does not tell
        // it from a real 0x07.
        if (first == 0x07 && marks_ && marks_->isMarked(static_cast<std::uint32_t>(pos)))
            text.append(QStringLiteral("^@"));
        else if (g.kind == Glyph::Kind::Char)
            text.append(QString::fromUcs4(&g.codePoint, 1));
        else if (g.kind == Glyph::Kind::Mark)
            text.append(markLabel(g, first));
        pos += g.bytes;
    }
    return text;
}

QStringList SendByteArea::visibleRows() {
    layout();
    QStringList out;
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    for (std::size_t r = first; r < rows_.size() && r < first + visibleRowCount(); ++r)
        out.append(rowText(rows_[r]));
    return out;
}

void SendByteArea::paintEvent(QPaintEvent*) {
    layout();
    QPainter painter(viewport());
    const QFontMetrics fm(font());
    const QColor textColor = palette().color(QPalette::Text);
    const QColor markColor(0xFF, 0xFF, 0xFF);
    const QColor markBack(0xA0, 0x40, 0x40);
    const QColor selBack = palette().color(QPalette::Highlight).lighter(160);
    const QColor markSelBack = palette().color(QPalette::Highlight).darker(130);
    const qsizetype selStart = selectionStart(), selEnd = selectionEnd();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    int y = kMargin;
    for (std::size_t r = first; r < rows_.size() && r <= first + visibleRowCount(); ++r) {
        const Row& row = rows_[r];
        int cell = 0;
        for (qsizetype pos = row.begin; pos < row.end;) {
            const Glyph g = AreaGlyphAt(bytes_, pos, encoding_);
            const auto firstByte = static_cast<unsigned char>(bytes_[pos]);
            const bool selected = pos >= selStart && pos < selEnd;
            const bool zero =
                firstByte == 0x07 && marks_ && marks_->isMarked(static_cast<std::uint32_t>(pos));
            const int x = kMargin + cell * cellWidth_;
            const QRect box(x, y, g.cells * cellWidth_, rowHeight_);
            if (g.kind == Glyph::Kind::Mark) {
                painter.fillRect(box, selected ? markSelBack : markBack);
                painter.setPen(markColor);
                painter.drawText(x, y + fm.ascent(),
                                 zero ? QStringLiteral("^@") : markLabel(g, firstByte));
            } else if (g.kind == Glyph::Kind::Char) {
                if (selected)
                    painter.fillRect(box, selBack);
                painter.setPen(textColor);
                painter.drawText(x, y + fm.ascent(), QString::fromUcs4(&g.codePoint, 1));
            }
            cell += g.cells;
            pos += g.bytes;
        }
        y += rowHeight_;
    }
    // Comes last, since the inversion needs the text already drawn.
    if (hasFocus() && blinkOn_) {
        const QRect caret = caretRect();
        if (!caret.isEmpty()) {
            // A solid block inverts what it covers, so the character under it stays readable.
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.fillRect(caret, Qt::white);
        }
    }
}

// ---- the area's own handling of keys, mouse and input ----

void SendByteArea::moveCaret(qsizetype pos, bool extend) {
    setSelection(extend ? anchor_ : pos, pos);
}

void SendByteArea::removeSelectionOr(qsizetype from, qsizetype to) {
    // An empty range, as Backspace gives at the start of the text, does nothing and leaves the
    // undo step alone.
    if (hasSelection())
        replaceRange(selectionStart(), selectionEnd(), AreaBytes{});
    else if (to > from)
        replaceRange(from, to, AreaBytes{});
}

bool SendByteArea::event(QEvent* event) {
    if (event->type() == pasteRequestType()) {
        doPaste();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Typing and the editing keys belong to the area, not to the dialog's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool editing = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                             key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                             key->matches(QKeySequence::Paste) ||
                             key->matches(QKeySequence::SelectAll);
        // Relies on Qt numbering Home, End, the four arrows, Page Up and Page Down in one run.
        const bool navigation = key->key() >= Qt::Key_Home && key->key() <= Qt::Key_PageDown;
        // Enter, Tab and Escape carry control characters as their text and so stay open to the
        // dialog's shortcuts.
        const bool printable =
            !key->text().isEmpty() && key->text().front().category() != QChar::Other_Control;
        const bool typing =
            plain && (printable || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete);
        if (editing || navigation || typing) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void SendByteArea::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::SelectAll))
        return selectAll();
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return undo();
    if (event->matches(QKeySequence::Copy))
        return copy();
    if (event->matches(QKeySequence::Cut))
        return cut();
    if (event->matches(QKeySequence::Paste))
        return paste();
    const qsizetype n = bytes_.size();
    switch (event->key()) {
    case Qt::Key_Left:
        if (hasSelection() && !shift)
            return setCaret(selectionStart());
        // The step back by one leaves a word's start: in "ab cd" with the caret at 3, the search
        // begins at 2 and ends at 0.
        return moveCaret(
            ctrl ? wordStart(std::max<qsizetype>(0, caret_ - 1)) : previousBoundary(caret_), shift);
    case Qt::Key_Right:
        if (hasSelection() && !shift)
            return setCaret(selectionEnd());
        if (ctrl) {
            qsizetype p = wordEnd(caret_);
            // Lands on the next word's start: with two spaces between ab and cd, a caret at 0 goes
            // to 2 and then to 4.
            while (p < n && isSpaceByte(bytes_[p]))
                ++p;
            return moveCaret(p, shift);
        }
        return moveCaret(nextBoundary(caret_), shift);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const qsizetype row = rowOf(caret_);
        const qsizetype step = (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
                                   ? visibleRowCount()
                                   : 1;
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
        const qsizetype target = up ? row - step : row + step;
        const auto last = static_cast<qsizetype>(rows_.size()) - 1;
        // On the first or the last row Up and Down keep the caret where it is.
        if ((up && row == 0) || (!up && row == last))
            return;
        // The column comes from the caret's present cell, so a move through a short row carries
        // the shorter column on.
        return moveCaret(offsetInRow(std::clamp<qsizetype>(target, 0, last), cellOf(caret_)),
                         shift);
    }
    case Qt::Key_Home:
        return moveCaret(ctrl ? 0 : rows_[static_cast<std::size_t>(rowOf(caret_))].begin, shift);
    case Qt::Key_End:
        return moveCaret(ctrl ? n : rows_[static_cast<std::size_t>(rowOf(caret_))].end, shift);
    case Qt::Key_Backspace:
        // The boundary keeps a character of several bytes, or CR LF, whole.
        return removeSelectionOr(previousBoundary(caret_), caret_);
    case Qt::Key_Delete:
        return removeSelectionOr(caret_, nextBoundary(caret_));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return typeText(QStringLiteral("\n"));
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        text.front().category() != QChar::Other_Control) {
        typeText(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void SendByteArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype pos = offsetAt(event->position().toPoint());
    moveCaret(pos, event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void SendByteArea::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        setSelection(anchor_, offsetAt(event->position().toPoint()));
}

void SendByteArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void SendByteArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype pos = offsetAt(event->position().toPoint());
    // Qt sends this event in place of the second press, so dragging_ stays false and moving the
    // mouse leaves the word selected.
    setSelection(wordStart(pos), wordEnd(pos));
}

void SendByteArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool selection = hasSelection();
    menu.addAction(QStringLiteral("撤消(&U)"), this, &SendByteArea::undo)->setEnabled(canUndo());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切(&T)"), this, &SendByteArea::cut)->setEnabled(selection);
    menu.addAction(QStringLiteral("复制(&C)"), this, [this] { copy(); })->setEnabled(selection);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    menu.addAction(QStringLiteral("粘贴(&P)"), this, &SendByteArea::paste)
        ->setEnabled(clip && clip->hasText());
    menu.addAction(QStringLiteral("删除(&D)"), this,
                   [this] { replaceRange(selectionStart(), selectionEnd(), AreaBytes{}); })
        ->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, &SendByteArea::selectAll);
    menu.exec(event->globalPos());
}

void SendByteArea::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

QVariant SendByteArea::inputMethodQuery(Qt::InputMethodQuery query) const {
    // caretRect may have to lay the rows out and is not const, though the query is.
    auto* self = const_cast<SendByteArea*>(this);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return self->caretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    // Position 0 fits the empty surrounding text and selection reported below.
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace linkterm
