/*
 * Presents a byte area to Qt's accessibility framework as read-only text. The area works in byte
 * offsets and the framework in UTF-16 positions, so shown() caches the drawn text beside a
 * parallel list of byte offsets, and indexOfByte() and byteOfIndex() convert through that list.
 * The cache is keyed on the area's revision: the first query after a change pays for a full
 * rebuild, and later ones reuse it.
 */
#include "linkterm/areas/byte_area_accessible.h"

#include "linkterm/areas/area_view.h"
#include "linkterm/areas/byte_area.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <vector>

namespace linkterm {

namespace {

class ByteAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ByteAreaAccessible(ByteArea* area)
        : QAccessibleWidget(area, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The text interface is the second base, so its address differs from that of the object.
        // The caller receives a bare void pointer, and without this cast it would use the wrong
        // part of the object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shown().text;
        return QAccessibleWidget::text(t);
    }

    // The text interface; offsets count the UTF-16 units of the shown text.
    QString text(int start, int end) const override {
        return ShownTextRange(shown().text, start, end);
    }
    int characterCount() const override { return static_cast<int>(shown().text.size()); }

    int selectionCount() const override {
        return area()->selectionEnd() > area()->selectionStart() ? 1 : 0;
    }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || selectionCount() == 0)
            return;
        *start = indexOfByte(area()->selectionStart());
        *end = indexOfByte(area()->selectionEnd());
    }
    // The area holds one selection, so adding one replaces it and setSelection() ignores its
    // index. The start becomes the anchor and the end the cursor.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        const qsizetype at = area()->cursorOffset();
        area()->setSelection(at, at);
    }
    void setSelection(int, int start, int end) override {
        area()->setSelection(byteOfIndex(start), byteOfIndex(end));
    }
    int cursorPosition() const override { return indexOfByte(area()->cursorOffset()); }
    void setCursorPosition(int position) override {
        const qsizetype at = byteOfIndex(position);
        area()->setSelection(at, at);
    }

    QRect characterRect(int offset) const override {
        const QRect r = area()->rectAt(byteOfIndex(offset));
        if (r.isEmpty())
            return {};
        return QRect(area()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return indexOfByte(area()->offsetAt(area()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int) override { area()->scrollTo(byteOfIndex(start)); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = std::max(0, offset);
        *end = *start + 1;
        return {};
    }

private:
    struct Shown {
        // The area's revision starts at 0, so this largest value makes the first shown() build the
        // text.
        quint64 revision = ~quint64(0);
        QString text;
        std::vector<qint32> byteAt; // per UTF-16 unit: the byte offset of its glyph
    };

    ByteArea* area() const { return static_cast<ByteArea*>(widget()); }

    const Shown& shown() const {
        ByteArea* a = area();
        if (cache_.revision != a->revision()) {
            cache_.revision = a->revision();
            cache_.text.clear();
            cache_.byteAt.clear();
            if (a->droppedOlder()) {
                cache_.text = ByteArea::droppedNote() + QLatin1Char('\n');
                // The note stands for no bytes, so its units and the newline all map to byte 0.
                // The list must stay as long as the text, since one index serves both.
                cache_.byteAt.assign(static_cast<std::size_t>(cache_.text.size()), 0);
            }
            const QByteArray& bytes = a->lines().bytes();
            cache_.text.reserve(cache_.text.size() + bytes.size());
            a->lines().appendShown(cache_.text, 0, bytes.size(), &cache_.byteAt);
        }
        return cache_;
    }

    int indexOfByte(qsizetype offset) const {
        const Shown& s = shown();
        const qsizetype noteLength =
            area()->droppedOlder() ? ByteArea::droppedNote().size() + 1 : 0;
        // Starting behind the note keeps its zeros from matching byte 0: with a note of 10 units
        // and its newline, byte 0 gives index 11, not 0. A glyph shown as two units has its offset
        // in the list twice, and the first is found. The offsets must ascend for this search to
        // work.
        const auto it = std::lower_bound(s.byteAt.begin() + noteLength, s.byteAt.end(),
                                         static_cast<qint32>(offset));
        return static_cast<int>(it - s.byteAt.begin());
    }

    qsizetype byteOfIndex(int index) const {
        const Shown& s = shown();
        if (index < 0)
            return 0;
        // An index at or past the end of the text becomes the area's length, so a selection can
        // include the last glyph.
        if (static_cast<std::size_t>(index) >= s.byteAt.size())
            return area()->length();
        return s.byteAt[static_cast<std::size_t>(index)];
    }

    mutable Shown cache_;
};

// Returning null lets Qt go on to its other factories. Qt's accessibility cache takes ownership of
// the new object.
QAccessibleInterface* byteAreaFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ByteArea::staticMetaObject.className()))
        if (auto* area = qobject_cast<ByteArea*>(object))
            return new ByteAreaAccessible(area);
    return nullptr;
}

} // namespace

void InstallByteAreaAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(byteAreaFactory);
        return true;
    }();
    (void)installed;
}

} // namespace linkterm
