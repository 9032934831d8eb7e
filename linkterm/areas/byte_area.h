#pragma once
// The receive area widget: read-only, holds bytes (every value survives), and stays fast
// however much it holds. Only the rows on screen are laid out and painted; appending indexes the
// new bytes only and shapes nothing. However many appends come, the view follows them at most
// once per display frame. Long lines (hexadecimal text has no line breaks) wrap at the view's
// width.

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/byte_lines.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QTimer>

#include <memory>

namespace linkterm {

class FindBar;
class FontCoverage;

class ByteArea : public QAbstractScrollArea, public AreaText {
    Q_OBJECT
    // The dialog's generic text calls reach the area through this property: text in and out,
    // as the area's text encoding reads it.
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText USER true)
public:
    explicit ByteArea(QWidget* parent = nullptr);
    ~ByteArea() override;

    qsizetype length() const override { return lines_.size(); }
    QByteArray bytes() const override { return lines_.bytes(); }
    void clear() override;
    void append(const QByteArray& bytes) override;
    void setTextLimit(qsizetype limit) override { limit_ = limit; }
    qsizetype textLimit() const override { return limit_; }
    void setHexLayout(bool on) override;
    void dropFront(qsizetype count) override;
    bool droppedOlder() const override { return droppedOlder_; }
    void setDroppedOlder(bool dropped) override;
    void beginSent() override { sentFrom_ = length(); }
    void endSent() override;
    // The byte ranges [from, to) that hold data the terminal sent (显示发送), in order.
    const std::vector<std::pair<qsizetype, qsizetype>>& sentRanges() const { return sent_; }
    void setArrivalTime(std::uint32_t msOfDay) override {
        arrivalMs_ = msOfDay;
        arrivalKnown_ = true;
    }
    void breakLine() override;
    // 显示时间戳 (off by default): each display line starts with the time its first byte was
    // read, "[HH:MM:SS.mmm] " (sent data: followed by "→"), in a column of its own before the
    // text. The stamps are no bytes: they are kept beside the line index, one per line start.
    void setShowStamps(bool on);
    bool showsStamps() const { return showStamps_; }
    struct LineStamp {
        qsizetype offset; // the line's first byte
        std::uint32_t msOfDay;
        bool sent;
    };
    const std::vector<LineStamp>& stamps() const { return stamps_; }
    static QString stampText(std::uint32_t msOfDay, bool sent);
    std::vector<LineMark> lineMarks(bool hex) const override;
    void restoreLineMarks(const std::vector<LineMark>& marks, bool hex) override;
    TextEncoding textEncoding() const override { return lines_.encoding(); }
    qsizetype characterStartAtOrAfter(qsizetype offset) const override {
        return lines_.glyphStartAtOrAfter(offset);
    }

    // The area's zero-mark list: a 0x07 at a marked position stands for a received zero and
    // shows, reads and copies as one (^@, U+0000 on the clipboard).
    void setZeroMarks(const ZeroMarkList* marks);
    // Bytes at the end that could begin a character wait for their continuation only while
    // more data may come: after kSettleMs without data they show as they stand.
    static constexpr int kSettleMs = 20;
    void settleTail();
    bool hasPendingTail() const { return lines_.hasPendingTail(); }

    QString plainText() const { return decodeText(lines_.bytes(), lines_.encoding()); }
    void setPlainText(const QString& text);

    // The encoding in which the held bytes are shown; a change redraws them and changes none.
    void setEncoding(TextEncoding encoding);
    TextEncoding encoding() const { return lines_.encoding(); }

    // The text of the rows on screen as they are drawn (marks as their pictures; the note that
    // older data was dropped, when it is in view, as the first row).
    QStringList visibleRows();
    static QString droppedNote();
    int columns() const;

    // The selected bytes [start, end), chosen with the mouse (drag, Shift+click, double-click
    // for a word), the keyboard (Shift with the arrows, Home, End) or Ctrl+A; Ctrl+C and the
    // context menu's 复制 copy them (Ctrl+C: the whole text when nothing is selected).
    qsizetype selectionStart() const { return std::min(anchor_, cursor_); }
    qsizetype selectionEnd() const { return std::max(anchor_, cursor_); }
    // The byte offset under a point of the view.
    qsizetype offsetAt(QPoint point);
    void setSelection(qsizetype anchor, qsizetype cursor);
    void selectAll();
    // The text of [start, end) for the clipboard: marked zeros as U+0000.
    QString copyText(qsizetype start, qsizetype end) const;
    void copySelection() const;
    qsizetype cursorOffset() const { return cursor_; }
    // Where the glyph at offset stands in the view (empty when it is not in view).
    QRect rectAt(qsizetype offset);
    // Scrolls so that the glyph at offset is in view.
    void scrollTo(qsizetype offset);
    // Scroll-back (off by default): while the view is scrolled up, new data does not move it and
    // a note at its bottom says that more arrived; at the bottom the view follows again.
    void setKeepPlaceWhenScrolledUp(bool keep);
    bool keepsPlaceWhenScrolledUp() const { return keepPlace_; }
    bool newDataBelow() const { return newDataBelow_; }
    static QString newDataNote();
    // Search (Ctrl+F opens the find bar): selects the next (or previous) match of query in what
    // the area holds and brings it into view; every match in view is highlighted. False when
    // there is none.
    bool findNext(const QString& query, bool forward);
    void setSearchHighlight(const QByteArray& needle, bool hex);
    // The area's find bar (made at the first Ctrl+F).
    FindBar* findBar();
    // Rises with every change of what the area holds or shows (for caches of its text).
    quint64 revision() const { return revision_; }
    const ByteLines& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Appends since the last frame: the scroll range and the picture follow at the next frame.
    void scheduleFrame();
    void showFrame();
    // Brings the scroll range up to date with what was appended (before the view is read).
    void syncView();
    void setNewDataBelow(bool below);
    void updateScrollRange(bool toEnd);
    bool atEnd() const;
    // The byte offset of the view's first text row.
    qsizetype topOffset();
    const QPixmap& markPicture(const Glyph& glyph, unsigned char firstByte, bool selected);
    int visibleRowCount() const;
    // The first view row shows the note that older data was dropped, when there is one.
    int noteRows() const { return droppedOlder_ ? 1 : 0; }
    // The text rows on screen from the view's first row, and whether the note is among them.
    std::vector<ByteLines::Row> rowsInView(qsizetype count, bool& noteInView);
    QString rowText(const ByteLines::Row& row) const;
    // The offset of the cell of a display row (the glyph that holds it, or the row's end).
    qsizetype offsetAtRowCell(qsizetype row, int cell);
    // Keyboard moves of the cursor; with Shift the anchor stays.
    bool moveCursorByKey(QKeyEvent* event);
    qsizetype nextGlyphStart(qsizetype offset) const;
    qsizetype previousGlyphStart(qsizetype offset) const;

    // Stamps the lines that start in what was appended (from stampFrom_ on).
    void stampNewLines();
    // The stamp of the line that starts at offset, or nullptr.
    const LineStamp* stampAt(qsizetype offset) const;
    int stampCells() const { return showStamps_ ? kStampCells : 0; }
    // Where the text's first cell starts in the view (after the stamps' column).
    int textLeft() const;
    static constexpr int kStampCells = 17; // "[HH:MM:SS.mmm] → "

    ByteLines lines_;
    bool showStamps_ = false;
    std::uint32_t arrivalMs_ = 0;
    bool arrivalKnown_ = false; // bytes put back by a conversion have no read time: no stamp
    std::vector<LineStamp> stamps_;
    qsizetype stampFrom_ = 0;
    qsizetype limit_ = kPlainTextLimit;
    bool hexLayout_ = false;
    bool droppedOlder_ = false;
    quint64 revision_ = 0;
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
    int cellWidth_ = 8;
    int rowHeight_ = 16;
    bool viewStale_ = false;
    bool keepPlace_ = false;
    bool newDataBelow_ = false;
    qsizetype keptTop_ = -1; // scrolled up: the byte at the top of the view, to keep there
    QTimer frameTimer_;
    QTimer settleTimer_;
    QElapsedTimer sinceFrame_;
    QHash<quint32, QPixmap> markPictures_; // marks drawn once, then copied
    FindBar* findBar_ = nullptr;
    std::unique_ptr<FontCoverage> coverage_; // made at the first paint, anew for a new font
    qsizetype sentFrom_ = -1;
    std::vector<std::pair<qsizetype, qsizetype>> sent_;
    QByteArray highlight_; // what search found, highlighted wherever it is in view
    bool highlightHex_ = false;
};

} // namespace linkterm
