#include "linkterm/channels/send_controls.h"

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/send_framing.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/shell/controls.h"
#include "platform/message_box.h"
#include "platform/ui_bridge.h"

#include <QWidget>

#include <algorithm>

namespace linkterm {

const SendControls& SerialSendControls() {
    static const SendControls c{1006, 1065, 1139, 1067, 1051, 1023, 1138};
    return c;
}

const SendControls& NetSendControls() {
    static const SendControls c{1019, 1052, 1120, 1053, 1069, 1024, 1041};
    return c;
}

void WarnSend(const QString& text) {
    platform::showMessageBox(MainDialog(), text, QStringLiteral("警告"),
                             platform::MsgIcon::Warning);
}

bool IntervalAllowsStart(const SendControls& c) {
    if (ReadInterval(GetControlText(c.interval)) <= 0 && IsControlChecked(c.repeatBox)) {
        WarnSend(QStringLiteral("时间间隔值不能为 \"0\" ！"));
        return false;
    }
    return true;
}

void StartSendRun(SenderChannel& channel, const SendControls& c, SenderChannel::Body body) {
    channel.start(std::move(body));
    SetControlText(c.sendButton, QStringLiteral("停止发送"));
    if (IsControlChecked(c.repeatBox)) {
        EnableControl(c.repeatBox, false);
        EnableControl(c.sendFileBox, false);
    }
}

void StopSendRun(SenderChannel& channel, const SendControls& c) {
    channel.stop();
    EnableControl(c.repeatBox, true);
    EnableControl(c.sendFileBox, true);
    SetControlText(c.sendButton, QStringLiteral("开始发送"));
}

void RunSends(const SendControls& c, SendRun& run, const std::function<void()>& sendOnce) {
    const int interval = ReadInterval(GetControlText(c.interval));
    if (!run.active())
        return;
    for (;;) {
        sendOnce();
        if (!IsControlChecked(c.repeatBox))
            break;
        if (!run.pause(static_cast<unsigned>(std::max(interval, 0))))
            return;
    }
    // The caption first: once the flag is clear a new start may set its own caption. A run that
    // was stopped leaves the caption to the stop and to any start after it; the test is made on
    // the user-interface thread, where stops and starts happen.
    platform::runOnUiThread([&] {
        if (run.active())
            SetControlText(c.sendButton, QStringLiteral("发送"));
    });
    run.finish();
}

SendContent ReadSendContent(const SendControls& c) {
    SendContent content;
    SendFraming framing;
    bool newLineBox = false;
    platform::runOnUiThread([&] {
        // The send area holds bytes and gives them as they are.
        const auto* area = dynamic_cast<AreaText*>(Control(c.area));
        if (!area)
            return;
        content.data =
            BuildSendData(area->bytes(), IsControlChecked(c.hexBox), ZeroMarksOf(c.area));
        newLineBox = IsControlChecked(c.newLineBox);
        framing = SendFramingOf(c.area);
    });
    content.newLine = newLineBox && framing.newLine == NewLinePlacement::CrLfBefore;
    // The check runs over the whole send: on the sender's thread, not the window's.
    content.tail = SendTail(framing, content.data, newLineBox);
    return content;
}

} // namespace linkterm
