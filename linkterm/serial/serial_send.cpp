#include "linkterm/serial/serial_send.h"

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/byte_counter.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/datapath/worker_wait.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/shell/controls.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/ui_bridge.h"

#include <QWidget>

namespace linkterm {

namespace {

constexpr int kSendArea = 1006;
constexpr int kHexBox = 1065;
constexpr int kNewLineBox = 1139;
constexpr int kRepeatBox = 1067;
constexpr int kInterval = 1051;
constexpr int kSendButton = 1023;
constexpr int kSendFileBox = 1138;
constexpr int kPieceSize = 512;

SenderChannel& serialSender() {
    static SenderChannel channel;
    return channel;
}

void warn(const QString& text) {
    platform::showMessageBox(MainDialog(), text, QStringLiteral("警告"),
                             platform::MsgIcon::Warning);
}

// The send area's bytes: an area that holds bytes gives them as they are; a plain edit its
// text in UTF-8.
QByteArray sendAreaBytes() {
    if (auto* area = dynamic_cast<AreaText*>(Control(kSendArea)))
        return area->bytes();
    return GetControlText(kSendArea).toUtf8();
}

} // namespace

bool SerialSending() {
    return serialSender().sending();
}

void OnSerialSendButton(SendFileSlot& fileSlot) {
    if (SerialSending()) {
        EnableControl(kSendButton, false);
        StopSerialSender();
        EnableControl(kSendButton, true);
        return;
    }
    if (ReadInterval(GetControlText(kInterval)) <= 0 && IsControlChecked(kRepeatBox)) {
        warn(QStringLiteral("时间间隔值不能为 \"0\" ！"));
        return;
    }
    StartSerialSender(IsControlChecked(kSendFileBox) ? &fileSlot : nullptr);
}

void StartSerialSender(SendFileSlot* job) {
    if (!SerialPortIsOpen()) {
        warn(QStringLiteral("串口未打开，无法发送数据"));
        return;
    }
    serialSender().start([job](SendRun& run) { SerialSender(job, run); });
    SetControlText(kSendButton, QStringLiteral("停止发送"));
    if (IsControlChecked(kRepeatBox)) {
        EnableControl(kRepeatBox, false);
        EnableControl(kSendFileBox, false);
    }
}

void StopSerialSender() {
    serialSender().stop();
    EnableControl(kRepeatBox, true);
    EnableControl(kSendFileBox, true);
    SetControlText(kSendButton, QStringLiteral("开始发送"));
}

void SerialSender(SendFileSlot* job, SendRun& run) {
    // The interval holds for the whole run; the area and its boxes are read at every send.
    const int interval = ReadInterval(GetControlText(kInterval));
    if (!run.active())
        return;
    for (;;) {
        if (job)
            SerialSendFileOnce(*job, run);
        else
            SerialSendOnce(run);
        if (IsControlChecked(kRepeatBox)) {
            if (!run.pause(static_cast<unsigned>(std::max(interval, 0))))
                return;
            continue;
        }
        // The caption first: once the flag is clear a new start may set its own caption.
        SetControlText(kSendButton, QStringLiteral("发送"));
        run.finish();
        return;
    }
}

void SerialSendOnce(const SendRun& run) {
    QByteArray data;
    bool newLine = false;
    // The text, its marks and the boxes are read together on the user-interface thread, where
    // the area and its marks change.
    platform::runOnUiThread([&] {
        data = BuildSendData(sendAreaBytes(), IsControlChecked(kHexBox), ZeroMarksOf(kSendArea));
        newLine = IsControlChecked(kNewLineBox);
    });
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    if (!SerialPortIsOpen() || !link) {
        warn(QStringLiteral("未连接串口，无法发送数据"));
        return;
    }
    if (!link->clearErrors()) {
        warn(QStringLiteral("发送数据失败!\n"));
        return;
    }
    SendPlan plan;
    plan.chunk = kPieceSize;
    plan.counted = [](std::uint32_t n) { AddAndShow(SerialSentCount(), n); };
    plan.sleep = [](unsigned ms) { platform::sleepMs(ms); };
    // A port closed during the send ends it: the device is gone, retrying cannot succeed.
    SendInPieces(
        data, newLine,
        [&](const char* d, int n) { return SerialPortIsOpen() ? link->write(d, n) : -1; }, plan,
        run);
}

void SerialSendFileOnce(SendFileSlot&, const SendRun&) {
    // Sending a file is the file path's part; until it keeps files in the slots, a slot is
    // empty and a send through it sends nothing.
}

void ShutdownSerialSender() {
    serialSender().shutdown(PumpUiCalls);
}

} // namespace linkterm
