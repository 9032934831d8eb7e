#pragma once
// The part of a channel's send path that is the same for both channels: the "发送" button, the
// interval, "循环发送" and "发送文件" around a run of the channel's sender, and the send area's
// content. A channel adds its own destination (the port, the socket) and its messages.

#include "linkterm/datapath/sender.h"

#include <QByteArray>

#include <functional>

namespace linkterm {

struct SendControls {
    int area;        // 1006 or 1019
    int hexBox;      // 1065 or 1052
    int newLineBox;  // 1139 or 1120
    int repeatBox;   // 1067 or 1053
    int interval;    // 1051 or 1069
    int sendButton;  // 1023 or 1024
    int sendFileBox; // 1138 or 1041
};
const SendControls& SerialSendControls();
const SendControls& NetSendControls();

// Shows a send-path refusal ("警告", warning icon, owned by the main dialog), from any thread.
void WarnSend(const QString& text);

// The button press before a start: false (with the message) when "循环发送" is ticked and the
// interval is 0 or less.
bool IntervalAllowsStart(const SendControls& controls);

// Starts body as a new run, captions the button "停止发送" and, for a periodic run, disables
// "循环发送" and "发送文件" until the stop.
void StartSendRun(SenderChannel& channel, const SendControls& controls, SenderChannel::Body body);
// Stops the run and enables the boxes again; the button reads "开始发送".
void StopSendRun(SenderChannel& channel, const SendControls& controls);

// The body of a sender thread: sendOnce once, or every interval (read once, at the start)
// while "循环发送" is ticked, until the run is stopped. A single send that was not stopped ends
// the run itself and captions the button "发送".
void RunSends(const SendControls& controls, SendRun& run, const std::function<void()>& sendOnce);

struct SendContent {
    QByteArray data;      // parsed hexadecimal, or the text with marked zero bytes restored
    bool newLine = false; // CR LF before the data
    QByteArray tail;      // the check and a line break after the text: see SendTail
};
// Reads the area, its "16进制" and "发送新行" boxes, its zero marks and the channel's
// "附加校验" and "新行" choices together on the user-interface thread, where they change.
SendContent ReadSendContent(const SendControls& controls);

} // namespace linkterm
