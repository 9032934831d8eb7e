/*
 * Presents a send area to Qt's accessibility as one editable text. Offsets coming in pass through
 * byteAt to become byte positions, and positions going out pass through unit, both against the
 * area's cached display text. Changes go through the area's own setSelection, setCaret and
 * replaceRange, so they keep its marks, undo step and layout. InstallSendAreaAccessibility
 * registers the factory that builds the interface object.
 */
#include "linkterm/areas/send_area_accessible.h"

#include "linkterm/areas/area_view.h"
#include "linkterm/areas/send_byte_area.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include <algorithm>

namespace linkterm {

namespace {

class SendAreaAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit SendAreaAccessible(SendByteArea* area)
        : QAccessibleWidget(area, QAccessible::EditableText) {}

    // The cast holds because the constructor accepts nothing but a SendByteArea.
    SendByteArea* area() const { return static_cast<SendByteArea*>(widget()); }

    // The base classes lie at different addresses within the object and the result is a void
    // pointer, so each cast must name the interface that was asked for.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shown().text;
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !area()->hasSelection())
            return;
        const AreaDisplayText& s = shown();
        *start = unit(s, area()->selectionStart());
        *end = unit(s, area()->selectionEnd());
    }
    int selectionCount() const override { return area()->hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Setting the caret where it stands collapses the selection and leaves the text alone.
    void removeSelection(int) override { area()->setCaret(area()->caret()); }
    // The index is ignored, as there is one selection at most; start becomes the anchor and end
    // the caret.
    void setSelection(int, int start, int end) override {
        const AreaDisplayText& s = shown();
        area()->setSelection(byteAt(s, start), byteAt(s, end));
    }
    int cursorPosition() const override { return unit(shown(), area()->caret()); }
    void setCursorPosition(int position) override { area()->setCaret(byteAt(shown(), position)); }
    QString text(int start, int end) const override {
        return ShownTextRange(shown().text, start, end);
    }
    int characterCount() const override { return static_cast<int>(shown().text.size()); }
    // glyphRect answers in viewport coordinates, while the interface wants the screen's.
    QRect characterRect(int offset) const override {
        const QRect r = area()->glyphRect(byteAt(shown(), offset));
        return QRect(area()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = area()->viewport()->mapFromGlobal(point);
        return unit(shown(), area()->offsetAt(local));
    }
    void scrollToSubstring(int start, int) override {
        area()->setCaret(byteAt(shown(), start));
        area()->ensureCaretVisible();
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // A range whose end lies before its start becomes an insertion at start. The byte positions
    // are computed before replaceRange runs, while s still describes the old text.
    void replaceText(int start, int end, const QString& text) override {
        const AreaDisplayText& s = shown();
        area()->replaceRange(byteAt(s, start), byteAt(s, std::max(start, end)),
                             TextToAreaBytes(text, area()->encoding()));
    }

private:
    const AreaDisplayText& shown() const { return area()->displayText(); }
    static int unit(const AreaDisplayText& s, qsizetype byteOffset) {
        return static_cast<int>(s.unitOf(byteOffset));
    }
    // The clamp admits the text's length itself, so unitOffsets needs one entry more than the text
    // has units, the last for the end of the text.
    static qsizetype byteAt(const AreaDisplayText& s, int unitOffset) {
        const auto i = static_cast<std::size_t>(
            std::clamp<qsizetype>(unitOffset, 0, static_cast<qsizetype>(s.text.size())));
        return s.unitOffsets[i];
    }
};

// A null result leaves the object to the other factories.
QAccessibleInterface* sendAreaFactory(const QString&, QObject* object) {
    if (auto* area = qobject_cast<SendByteArea*>(object))
        return new SendAreaAccessible(area);
    return nullptr;
}

} // namespace

void InstallSendAreaAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(sendAreaFactory);
        return true;
    }();
    (void)installed;
}

} // namespace linkterm
