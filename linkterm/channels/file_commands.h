#pragma once
// The boxes that connect a channel to files: "保存至文件" (capture, 1147 and 1145) and
// "发送文件" (send file, 1138 and 1041). Ticking asks for the file; unticking closes it and gives
// the channel's area back. User-interface thread.

class QWidget;

namespace linkterm {

struct CaptureSlot;
struct ReceiveChannel;
struct SendFileSlot;

struct CaptureControls {
    int box;         // "保存至文件": 1147 or 1145
    int area;        // receive area: 1011 or 1018
    int hexBox;      // its "16进制": 1056 or 1060
    int clearButton; // its "清空显示": 1039 or 1043
    int stopBox;     // its "停止显示": 1057 or 1061
    CaptureSlot& (*slot)();
    const ReceiveChannel& (*channel)();
};
const CaptureControls& SerialCaptureControls();
const CaptureControls& NetCaptureControls();

struct SendFileControls {
    int box;         // "发送文件": 1138 or 1041
    int area;        // send area: 1006 or 1019
    int hexBox;      // its "16进制": 1065 or 1052
    int clearButton; // its "清空显示": 1036 or 1068
    SendFileSlot& (*slot)();
};
const SendFileControls& SerialSendFileControls();
const SendFileControls& NetSendFileControls();

// The save dialog, owned by dialog. Cancelled: the box is unticked. The file is created anew
// (an existing one is emptied); if that fails "文件打开失败！" is shown and the box stays ticked
// (the channel's data is then dropped until it is unticked). Otherwise the receive area shows
// the file's full path and, with its "16进制", "清空显示" and "停止显示", is disabled; the mode
// of its "16进制" holds for the whole capture.
void ChooseCaptureFile(QWidget* dialog, const CaptureControls& controls);
// Unticked: closes the file, enables the area and its boxes again and empties the area.
void EndCapture(const CaptureControls& controls);

// The open dialog, owned by dialog. Cancelled: the box is unticked. The file must exist; if it
// cannot be opened "文件打开失败！" is shown and the box stays ticked (a send then sends
// nothing). Otherwise the send area shows its full path and, with its "16进制" and "清空显示",
// is disabled.
void ChooseSendFile(QWidget* dialog, const SendFileControls& controls);
// Unticked: closes the file, enables the area and its boxes again and empties the area.
void EndSendFile(const SendFileControls& controls);

// Registers 1147, 1145, 1138 and 1041 with the dispatch.
void RegisterFileCommands();

} // namespace linkterm
