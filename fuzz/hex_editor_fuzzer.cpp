// The hexadecimal editor under arbitrary sequences of keys and mouse actions on a real send
// area: no crash, no sanitizer report, and the text never leaves the layout the send path
// reads (pairs of digits each followed by a space, perhaps a lone digit or a pair without its
// space at the end), with the caret and the selection inside the text.

#include "fuzz/require.h"
#include "linkterm/areas/hex_editor.h"
#include "linkterm/areas/send_byte_area.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool inLayout(const QByteArray& t) {
    for (qsizetype i = 0; i < t.size(); ++i)
        if (i % 3 == 2 ? t[i] != ' ' : !isHexDigit(t[i]))
            return false;
    return true;
}

struct Editor {
    linkterm::ZeroMarkList marks;
    linkterm::SendByteArea area{&marks};
    linkterm::HexEditProc proc;
    Editor() {
        area.resize(160, 120); // a few pairs a row, so that Up and Down have rows to move on
        area.setHexLayout(true);
        area.installEventFilter(&proc);
        area.viewport()->installEventFilter(&proc);
    }
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers mods = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(&area, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(&area, &release);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(type, at, area.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &e);
    }
};

// Made once and never destroyed: the run ends with exit(), after which Qt's own statics are gone.
Editor& editor() {
    static int argc = 1;
    static char name[] = "fuzz_hex_editor";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    static auto* e = new Editor;
    (void)offscreen;
    (void)app;
    return *e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Editor& e = editor();
    e.area.setPlainText(QString());
    static const int keys[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                               Qt::Key_Home,   Qt::Key_End,    Qt::Key_Space,  Qt::Key_Backspace,
                               Qt::Key_Delete, Qt::Key_Return, Qt::Key_PageUp, Qt::Key_PageDown};
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        const std::uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        if (b < 96) {
            const char c = "0123456789ABCDEFabcdefgz!"[b % 25];
            e.key(Qt::Key_A, QString(QLatin1Char(c)));
        } else if (b < 192) {
            const bool shift = b & 1;
            e.key(keys[(b / 2) % 12], QString(), shift ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (b < 224) {
            // A click, or a drag between two points, at the cells the next bytes give.
            const QPoint from(3 + (arg % 24) * 8, 3 + (arg / 24) * 14);
            const QPoint to(3 + (b % 24) * 8, 3 + ((b / 24) % 8) * 14);
            const Qt::MouseButton button = b & 1 ? Qt::MiddleButton : Qt::LeftButton;
            e.mouse(QEvent::MouseButtonPress, from, button);
            if (b & 2) {
                QMouseEvent move(QEvent::MouseMove, to, e.area.viewport()->mapToGlobal(to),
                                 Qt::NoButton, button, Qt::NoModifier);
                QApplication::sendEvent(e.area.viewport(), &move);
            }
            e.mouse(QEvent::MouseButtonRelease, b & 2 ? to : from, button);
            ++i;
        } else {
            e.mouse(QEvent::MouseButtonPress, QPoint(3 + (arg % 24) * 8, 3), Qt::RightButton);
            e.key(Qt::Key_A, QString(), Qt::ControlModifier); // select all
            ++i;
        }
        const QByteArray text = e.area.bytes();
        Require(inLayout(text));
        Require(e.area.selectionStart() >= 0 && e.area.selectionEnd() <= text.size());
    }
    return 0;
}
