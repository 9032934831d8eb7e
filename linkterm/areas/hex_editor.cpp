#include "linkterm/areas/hex_editor.h"

#include "linkterm/areas/hex_edit_rules.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/hex_text.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace linkterm {

namespace {

HexEditProc& hexEditProc() {
    static HexEditProc proc;
    return proc;
}

bool isNavigationKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
}

bool isDigitOrHexLetterKey(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_F);
}

void moveSelection(SendByteArea& area, qsizetype by) {
    area.setSelection(area.anchor() + by, area.caret() + by);
}

bool caretAtEnd(const SendByteArea& area) {
    return area.selectionStart() >= area.length();
}

} // namespace

HexEditState& HexEdit() {
    static HexEditState state;
    return state;
}

void TypeHexCharacter(SendByteArea& area, QChar c) {
    if (!IsHexDigitChar(c))
        return;
    auto s = [&] { return area.selectionStart(); };
    // A complete pair whose separator is missing gets it first.
    if (s() > 1 && s() % 3 == 2 && (caretAtEnd(area) || area.bytes()[s()] != ' '))
        area.typeText(QStringLiteral(" "));
    if (s() % 3 == 2)
        moveSelection(area, 1);
    // The digit replaces the character after the caret.
    if (!caretAtEnd(area))
        area.setSelection(s(), s() + 1);
    area.typeText(QString(c));
    if (!caretAtEnd(area) && s() % 3 == 2)
        moveSelection(area, 1); // over the separator
    else if (caretAtEnd(area) && s() % 3 == 2)
        area.typeText(QStringLiteral(" ")); // the pair just completed gets its separator
}

void ShapeCaret(SendByteArea& area) {
    area.setBlockCaret(QSize());
    const qsizetype s = area.selectionStart();
    if (area.selectionEnd() - s > 1)
        return; // no caret until the next call
    const QString before = s > 0 ? area.textOf(s - 1, s) : QStringLiteral("x");
    const QFontMetrics fm(area.font());
    area.setBlockCaret(QSize(std::max(1, fm.horizontalAdvance(before)), fm.height()));
}

bool HexEditProc::eventFilter(QObject* watched, QEvent* event) {
    // The mouse reaches the area through its viewport.
    auto* area = qobject_cast<SendByteArea*>(watched);
    if (!area && watched->parent())
        area = qobject_cast<SendByteArea*>(watched->parent());
    if (!area)
        return false;
    HexEdit().areaId = area->objectName().toInt();
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyDown(*area, *static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return keyUp(*area, *static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouse(*area, *static_cast<QMouseEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A Shift released while the area did not have the focus must not leave the caret keys
        // dead.
        HexEdit().shiftDown = 0;
        return false;
    case QEvent::ContextMenu:
        // The right button opens nothing.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    case QEvent::InputMethod: {
        // Composed characters go through the same rules as typed ones.
        for (const QChar c : static_cast<QInputMethodEvent*>(event)->commitString())
            TypeHexCharacter(*area, c);
        return true;
    }
    default:
        break;
    }
    if (event->type() == SendByteArea::pasteRequestType()) {
        // The clipboard's text goes in unchanged, at the start of the caret's pair.
        if (!area->hasSelection() && area->caret() % 3 != 0)
            area->setCaret(area->caret() - area->caret() % 3);
    }
    return false;
}

bool HexEditProc::keyDown(SendByteArea& area, QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false; // the focus moves on
    ShapeCaret(area);
    const auto n = [&] { return area.length(); };
    const auto s = [&] { return area.selectionStart(); };
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && caretAtEnd(area) && n() % 3 == 2)
        area.setCaret(n() - 1);
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Control)
        return true;
    // A lone digit at the end becomes the pair d0 before the caret leaves it.
    if (isNavigationKey(key) && caretAtEnd(area) && n() > 0 && n() % 3 == 1)
        TypeHexCharacter(area, QLatin1Char('0'));
    if (key == Qt::Key_Space) {
        // The lone digit d becomes the pair 0d; the space itself never goes in.
        if (caretAtEnd(area) && n() % 3 == 1) {
            const QChar d = QLatin1Char(area.bytes().back());
            area.setCaret(n() - 1);
            TypeHexCharacter(area, QLatin1Char('0'));
            TypeHexCharacter(area, d);
        }
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        const ByteRange r =
            HexDeletion(key == Qt::Key_Backspace ? HexDeleteKey::Backspace : HexDeleteKey::Delete,
                        s(), area.selectionEnd(), n());
        if (r.to > r.from)
            area.replaceRange(r.from, r.to, AreaBytes{});
        return true;
    }
    if (key == Qt::Key_Shift) {
        HexEdit().shiftDown = 1;
        return false;
    }
    // No selection by keyboard.
    if ((HexEdit().shiftDown == 1 || (event.modifiers() & Qt::ShiftModifier)) &&
        isNavigationKey(key))
        return true;
    // Left from a pair's start lands between the digits of the previous pair, Right from
    // between the digits at the start of the next pair.
    if (key == Qt::Key_Left && s() % 3 == 0 && s() > 0)
        area.setCaret(s() - 1);
    if (key == Qt::Key_Right && s() % 3 == 1)
        area.setCaret(s() + 1);
    // Of the control characters only Backspace, copy, cut and paste go through: no undo.
    if (event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo))
        return true;
    const QString text = event.text();
    // Escape and other control keys type nothing; they go on to the area and the dialog.
    if (!text.isEmpty() && text.front().category() == QChar::Other_Control)
        return false;
    if (!text.isEmpty() && !(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        for (const QChar c : text)
            TypeHexCharacter(area, c); // everything but the digits is dropped
        return true;
    }
    return false;
}

bool HexEditProc::keyUp(SendByteArea& area, QKeyEvent& event) {
    if (event.key() == Qt::Key_Shift)
        HexEdit().shiftDown = 0;
    else if (!event.isAutoRepeat() && isDigitOrHexLetterKey(event.key()) &&
             area.selectionStart() % 3 == 2)
        moveSelection(area, 1);
    return false;
}

bool HexEditProc::mouse(SendByteArea& area, QMouseEvent& event) {
    const Qt::MouseButton button = event.button();
    if (button == Qt::RightButton)
        return true;
    if (button != Qt::LeftButton && button != Qt::MiddleButton)
        return false;
    ShapeCaret(area);
    const qsizetype n = area.length();
    if (event.type() == QEvent::MouseButtonPress && n > 0 && n % 3 == 1 && caretAtEnd(area))
        TypeHexCharacter(area, QLatin1Char('0'));
    if (!caretAtEnd(area) && area.selectionStart() % 3 == 2)
        moveSelection(area, -1); // between the digits
    if (button == Qt::LeftButton && event.type() == QEvent::MouseButtonRelease &&
        area.hasSelection()) {
        const ByteRange r = WidenToPairs(area.selectionStart(), area.selectionEnd(), area.length());
        if (r.from != area.selectionStart() || r.to != area.selectionEnd())
            area.setSelection(r.from, r.to);
    }
    return false;
}

void SetHexEditing(SendByteArea& area, ZeroMarkList& marks, bool on) {
    HexEditState& state = HexEdit();
    if (on) {
        area.installEventFilter(&hexEditProc());
        area.viewport()->installEventFilter(&hexEditProc());
        state.standardHandlingSet = true;
        ConvertArea(area, marks, AreaDirection::ToHex);
        return;
    }
    if (!state.standardHandlingSet)
        return;
    area.removeEventFilter(&hexEditProc());
    area.viewport()->removeEventFilter(&hexEditProc());
    area.setLineCaret();
    ConvertArea(area, marks, AreaDirection::ToText);
}

} // namespace linkterm
