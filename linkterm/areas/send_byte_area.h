#pragma once
// The send area widget: an editable area that holds bytes. What it holds goes out unchanged;
// typed and pasted text becomes bytes through the send-area codec; a zero byte is held as a
// marked 0x07 in the area's zero-mark list, and the marks move with the text as it is edited.
// What is valid in the area's text encoding shows as its characters, control characters and
// invalid bytes as marks.
//
// Positions (caret, selection, text limit) count bytes. The area's own handling of keys, mouse
// and paste is the standard handling that the hexadecimal editor builds on: a paste first goes
// through the area's event filters as a PasteRequest event.

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/send_area_codec.h"
#include "linkterm/datapath/zero_marks.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QEvent>

#include <vector>

namespace linkterm {

class SendByteArea : public QAbstractScrollArea, public AreaText {
    Q_OBJECT
    // The dialog's generic text calls reach the area through this property (see the codec).
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText USER true)
public:
    // marks: the area's zero-mark list, which lives longer than the area.
    explicit SendByteArea(ZeroMarkList* marks, QWidget* parent = nullptr);

    // AreaText, for the conversions: the bytes as they are; the conversion keeps the marks.
    qsizetype length() const override { return bytes_.size(); }
    QByteArray bytes() const override { return bytes_; }
    void clear() override;
    void append(const QByteArray& bytes) override;
    void setTextLimit(qsizetype limit) override { limit_ = limit; }
    qsizetype textLimit() const override { return limit_; }
    void setHexLayout(bool on) override;

    const ZeroMarkList* zeroMarks() const { return marks_; }

    // The encoding in which typed and pasted text becomes bytes and the held bytes are shown;
    // a change redraws them and changes none.
    void setEncoding(TextEncoding encoding);
    TextEncoding encoding() const { return encoding_; }

    // Sets the whole text, as the dialog sets an edit's text; the old marks go with the old text.
    void setPlainText(const QString& text);
    QString plainText() const;
    // The bytes [from, to) as text (the codec's reading).
    QString textOf(qsizetype from, qsizetype to) const;

    // The caret and the selection [selectionStart, selectionEnd); the anchor is the other end.
    qsizetype caret() const { return caret_; }
    qsizetype anchor() const { return anchor_; }
    qsizetype selectionStart() const { return std::min(anchor_, caret_); }
    qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    void setSelection(qsizetype anchor, qsizetype caret);
    void setCaret(qsizetype pos) { setSelection(pos, pos); }

    // Standard editing: typed text replaces the selection; what does not fit under the limit is
    // dropped. replaceRange is the one place where the bytes and their marks change.
    void typeText(const QString& text);
    void replaceRange(qsizetype from, qsizetype to, const AreaBytes& insert);
    void selectAll() { setSelection(0, bytes_.size()); }
    // One level of undo, as an edit control keeps it: the text before the last edit (a run of
    // typing counts as one); undoing again brings the edit back. Setting the text or converting
    // it forgets it.
    bool canUndo() const { return undo_.valid; }
    void undo();
    void copy() const;
    void cut();
    // Sends a PasteRequest event to the area; unless a filter takes it, the clipboard's text
    // replaces the selection.
    void paste();
    static QEvent::Type pasteRequestType();

    // The caret: the area's own line, or a solid block of a given size (nothing for an empty
    // size: no caret is shown).
    void setLineCaret();
    void setBlockCaret(QSize size);
    bool blockCaret() const { return blockCaret_; }
    // Where the caret is drawn (viewport coordinates), whether or not it blinks on now.
    QRect caretRect();
    // The cell rectangle of the glyph at pos (viewport coordinates).
    QRect glyphRect(qsizetype pos);
    qsizetype offsetAt(QPoint viewportPoint);
    // The text of the rows on screen as they are drawn.
    QStringList visibleRows();
    int columns() const;
    void ensureCaretVisible();
    // The text as it is shown, for assistive technologies (built when asked after a change).
    const AreaDisplayText& displayText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Row {
        qsizetype begin = 0;
        qsizetype end = 0; // the caret's last place on the row (before its line break)
    };
    void layout();
    // Appends the rows from a row's start on; stops (returning true) once a row would start
    // where rejoin says the old rows go on unchanged.
    template <class Rejoin> bool layoutRows(qsizetype begin, Rejoin rejoin);
    // The bytes [from, oldTo) became bytes [from, oldTo + delta).
    void textChanged(qsizetype from, qsizetype oldTo, qsizetype delta);
    void noteAccessibleChange();
    qsizetype rowOf(qsizetype pos);
    int cellOf(qsizetype pos); // cells from the row's start
    qsizetype offsetInRow(qsizetype row, int cell);
    qsizetype previousBoundary(qsizetype pos);
    qsizetype nextBoundary(qsizetype pos);
    qsizetype wordStart(qsizetype pos) const;
    qsizetype wordEnd(qsizetype pos) const;
    void moveCaret(qsizetype pos, bool extend);
    void removeSelectionOr(qsizetype from, qsizetype to);
    void doPaste();
    void restartBlink();
    int visibleRowCount() const;
    void updateScrollRange();
    QString rowText(const Row& row) const;

    QByteArray bytes_;
    ZeroMarkList* marks_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    qsizetype limit_ = kPlainTextLimit;
    bool hexLayout_ = false;
    qsizetype anchor_ = 0;
    qsizetype caret_ = 0;
    bool dragging_ = false;
    bool blockCaret_ = false;
    QSize blockSize_;
    bool blinkOn_ = true;
    QBasicTimer blink_;
    struct UndoState {
        bool valid = false;
        QByteArray bytes;
        std::vector<std::uint32_t> marks;
        qsizetype anchor = 0;
        qsizetype caret = 0;
    } undo_;
    qsizetype typingEnd_ = -1; // where the last typed text ended, while typing goes on
    std::vector<Row> rows_;
    int layoutCols_ = 0;
    bool layoutValid_ = false;
    quint64 revision_ = 0; // counts the changes of the bytes
    mutable AreaDisplayText display_;
    mutable quint64 displayRevision_ = ~quint64{0};
    bool accessiblePending_ = false;
    QString announced_; // the text as the last accessibility update gave it
    int cellWidth_ = 8;
    int rowHeight_ = 16;
};

} // namespace linkterm
