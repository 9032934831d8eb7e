#pragma once
// The send areas' "16进制" boxes: they switch the hexadecimal editor of their area on and off.

class QWidget;

namespace linkterm {

// on: the area (1006 or 1019) turns to hexadecimal and takes the editor's rules; off: back to
// the bytes its pairs stand for.
void SetHexEditing(QWidget* dialog, int areaId, bool on);

// The block caret of the editor on the area of that number.
void ShapeCaret(QWidget* dialog, int areaId);

// Dispatch of 1065 and 1052; while a channel's "发送文件" box is ticked, its send area's
// "16进制" box is disabled.
void RegisterHexEditCommands();

} // namespace linkterm
