/*
 * Sends the send area, a chosen file or given bytes through the open serial port. A start hands
 * the work to one shared sender channel, whose thread takes the open link, writes the data in
 * pieces and adds to the sent count as it goes. The button and single sends of given bytes share
 * that channel, so either can find it busy with the other. The port is checked at the start and
 * again before each write, since it may close in between.
 */
#include "linkterm/serial/serial_send.h"

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/channels/send_controls.h"
#include "linkterm/datapath/send_file.h"
#include "linkterm/datapath/worker_wait.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/shell/controls.h"
#include "platform/clock.h"

namespace linkterm {

namespace {

constexpr int kPieceSize = 512;

SenderChannel& serialSender() {
    static SenderChannel channel;
    return channel;
}

} // namespace

bool SerialSending() {
    return serialSender().sending();
}

void OnSerialSendButton(SendFileSlot& fileSlot) {
    const SendControls& c = SerialSendControls();
    if (SerialSending()) {
        EnableControl(c.sendButton, false);
        StopSerialSender();
        EnableControl(c.sendButton, true);
        return;
    }
    if (!IntervalAllowsStart(c))
        return;
    // The box is read once, here: a repeating run keeps its source even if the box changes
    // meanwhile. The slot is passed by address, so it must outlive the run.
    StartSerialSender(IsControlChecked(c.sendFileBox) ? &fileSlot : nullptr);
}

void StartSerialSender(SendFileSlot* job) {
    if (!SerialPortIsOpen()) {
        WarnSend(QStringLiteral("串口未打开，无法发送数据"));
        return;
    }
    StartSendRun(serialSender(), SerialSendControls(),
                 [job](SendRun& run) { SerialSender(job, run); });
}

void StopSerialSender() {
    StopSendRun(serialSender(), SerialSendControls());
}

void SerialSender(SendFileSlot* job, SendRun& run) {
    RunSends(SerialSendControls(), run, [&] {
        if (job)
            SerialSendFileOnce(*job, run);
        else
            SerialSendOnce(run);
    });
}

namespace {

// 显示发送: what a write took also shows in the receive area.
int shownAsSent(int written, const char* data) {
    ShowSentSoon(SerialReceiveChannel(), data, written);
    return written;
}

} // namespace

// The area is read anew for each send, so an edit made during a repeating run goes out with the
// next one.
void SerialSendOnce(const SendRun& run) {
    SerialSendContent(ReadSendContent(SerialSendControls()), run);
}

void SerialSendContent(const SendContent& content, const SendRun& run) {
    // The shared pointer keeps the link object alive through the whole send, even when the port is
    // closed meanwhile.
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    if (!SerialPortIsOpen() || !link) {
        WarnSend(QStringLiteral("未连接串口，无法发送数据"));
        return;
    }
    if (!link->clearErrors()) {
        WarnSend(QStringLiteral("发送数据失败!\n"));
        return;
    }
    SendPlan plan;
    plan.chunk = kPieceSize;
    // The count is shown when the window next runs: the sender does not wait for the window
    // once a piece.
    plan.counted = [](std::uint32_t n) { AddAndShowSoon(SerialSentCount(), n); };
    plan.sleep = [](unsigned ms) { platform::sleepMs(ms); };
    // A port closed during the send ends it: the device is gone, retrying cannot succeed.
    SendInPieces(
        content.data, content.newLine,
        [&](const char* d, int n) {
            return shownAsSent(SerialPortIsOpen() ? link->write(d, n) : -1, d);
        },
        plan, run, content.tail);
}

bool SendSerialBytesOnce(const QByteArray& data) {
    if (!SerialPortIsOpen()) {
        WarnSend(QStringLiteral("串口未打开，无法发送数据"));
        return false;
    }
    if (SerialSending()) {
        WarnSend(QStringLiteral("正在发送数据，请先停止发送"));
        return false;
    }
    // The run holds the bytes by value because it outlives this call. It does not go through
    // RunSends, so it finishes the run itself after one send.
    serialSender().start([content = SendContent{data, false, {}}](SendRun& run) {
        SerialSendContent(content, run);
        run.finish();
    });
    return true;
}

void SerialSendFileOnce(SendFileSlot& slot, const SendRun& run) {
    // Held for the whole send, so the file object stays alive even if the slot lets go of it.
    const std::shared_ptr<platform::DataFile> file = slot.file();
    const std::shared_ptr<SerialLink> link = OpenSerialLink();
    // A closed port (or a file that could not be opened) sends nothing, without a message.
    if (!file || !link || !SerialPortIsOpen())
        return;
    SendPlan plan;
    plan.chunk = kPieceSize;
    plan.counted = [](std::uint32_t n) { AddAndShowSoon(SerialSentCount(), n); };
    plan.sleep = [](unsigned ms) { platform::sleepMs(ms); };
    SendFileInPieces(
        *file,
        [&](const char* d, int n) {
            return shownAsSent(SerialPortIsOpen() ? link->write(d, n) : -1, d);
        },
        plan, run);
}

// Comes after the port's close at exit: a write still waiting in the device would otherwise hold
// up the thread this waits for.
void ShutdownSerialSender() {
    serialSender().shutdown(PumpUiCalls);
}

} // namespace linkterm
