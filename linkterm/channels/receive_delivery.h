#pragma once
// What a receive thread does with each chunk it has read, the same for both channels: count it,
// offer it to the capture, and queue it for the display; the user-interface thread drains the
// queue in batches, so the receive thread never waits for the window once per chunk.

#include "linkterm/datapath/receive_queue.h"

#include "platform/clock.h"

namespace linkterm {

class ByteCounter;
struct CaptureSlot;

struct ReceiveChannel {
    int areaId;  // 1011 or 1018
    int hexBox;  // 1056 or 1060
    int stopBox; // 1057 or 1061
    ByteCounter& (*receivedCounter)();
    CaptureSlot& (*captureSlot)();
};
const ReceiveChannel& SerialReceiveChannel();
const ReceiveChannel& NetReceiveChannel();

// How much a channel's queue holds before it holds its receive thread back.
inline constexpr qsizetype kReceiveQueueBytes = 4 * 1024 * 1024;

// The channel's queue between its receive thread and the window (lives for the whole run).
ReceiveQueue& ReceiveQueueOf(const ReceiveChannel& channel);

// Whether the channel's receive area shows hexadecimal text, readable from any thread; kept by
// the conversion and by every drain.
bool AreaShowsHex(const ReceiveChannel& channel);
void SetAreaShowsHex(const ReceiveChannel& channel, bool hex);
// While a capture runs, whether the area goes on showing what arrives (保存时继续显示); set by
// the window when the capture starts, read by the receive thread.
bool ShowsWhileCapturing(const ReceiveChannel& channel);
void SetShowsWhileCapturing(const ReceiveChannel& channel, bool shows);
// 显示发送: while it is ticked, what a sender wrote shows in the channel's receive area, marked as
// sent. Called by the sender's thread; the window shows it when it next runs, without the
// sender waiting.
void SetShowsSent(bool shows);
void ShowSentSoon(const ReceiveChannel& channel, const char* bytes, int count);

// The clock that stamps each chunk read with its time of day (the machine's local time unless a
// test sets its own; nullptr puts the machine's back). Set before the receive threads run.
void SetReceiveClock(platform::Clock* clock);
platform::Clock& ReceiveClock();
// 显示时间戳 and 分帧 of both channels, and the frame gap the user set (0: 3.5 character
// times at the serial rate, 20 ms on the network). User-interface thread.
void SetShowsStamps(bool shows);
void SetSplitsFrames(bool splits);
void SetFrameGapSetting(int ms);
int FrameGapSetting();
// The frame gap the channel uses now.
platform::Tick FrameGapOf(const ReceiveChannel& channel);

// Appends a chunk to the channel's receive area as its "16进制" box says (user-interface thread).
void ShowReceived(const ReceiveChannel& channel, const char* bytes, qsizetype count);

// The step after a read, on the receive thread: add the count to the channel's received counter;
// then hand the chunk to the capture, which writes it to its file here while "保存至文件" holds
// one, in the mode fixed when the capture started; else queue it for the display, waiting only
// while the queue is full. The user-interface thread then shows the counter once per drained
// batch and shows each chunk unless "停止显示" is ticked (else drops it, still counted). Display
// and conversions of the area both run on the user-interface thread, so they never interleave.
void DeliverReceived(const ReceiveChannel& channel, const char* bytes, int count);

// User-interface thread: shows everything queued so far and the counter, at once (a close does
// this once the receive thread has ended, so every counted byte is shown).
void DrainReceivedNow(const ReceiveChannel& channel);

} // namespace linkterm
