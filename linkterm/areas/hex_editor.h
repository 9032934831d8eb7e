#pragma once
// The send areas' hexadecimal editor. While a send area's "16进制" box is ticked, HexEditProc
// is installed on the area as an event filter: only hexadecimal digits go in, the separating
// spaces appear by themselves, digits overwrite, Backspace and Delete remove whole pairs, the
// caret skips the separators and is a block, Shift does not select by keyboard and the right
// mouse button does nothing. Whatever the filter lets through reaches the area's own handling.

#include <QObject>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace linkterm {

class SendByteArea;
class ZeroMarkList;

// One record for both send areas (user-interface thread only).
struct HexEditState {
    QWidget* dialog = nullptr;
    int areaId = 0;                   // the area being handled
    bool standardHandlingSet = false; // the filter has been installed once
    int shiftDown = 0;                // 1 between the key-down and the key-up of Shift
};
HexEditState& HexEdit();

class HexEditProc : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyDown(SendByteArea& area, QKeyEvent& event);
    bool keyUp(SendByteArea& area, QKeyEvent& event);
    bool mouse(SendByteArea& area, QMouseEvent& event);
};

// on: installs HexEditProc on the area and turns its text into hexadecimal; off: removes it
// and turns the pairs back into the bytes they stand for.
void SetHexEditing(SendByteArea& area, ZeroMarkList& marks, bool on);

// Replaces the area's caret by a solid block as wide and as high as the character before the
// selection ("x" at the start); no caret while more than one character is selected.
void ShapeCaret(SendByteArea& area);

// A hexadecimal digit typed on the area's behalf, with the rules of the editor.
void TypeHexCharacter(SendByteArea& area, QChar c);

} // namespace linkterm
