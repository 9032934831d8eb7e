#pragma once
// What a receive thread does with each chunk it has read, the same for both channels.

namespace linkterm {

// Where a received chunk goes once it is counted.
class ByteCounter;
struct CaptureSlot;

struct ReceiveChannel {
    int areaId;     // 1011 or 1018
    int hexBox;     // 1056 or 1060
    int captureBox; // 1147 or 1145
    int stopBox;    // 1057 or 1061
    ByteCounter& (*receivedCounter)();
    CaptureSlot& (*captureSlot)();
};
const ReceiveChannel& SerialReceiveChannel();
const ReceiveChannel& NetReceiveChannel();

// Appends a chunk to the channel's receive area as its "16进制" box says (user-interface thread).
void ShowReceived(const ReceiveChannel& channel, const char* bytes, int count);

// The step after a read: add to the channel's received counter; then, while the channel's
// capture slot holds a capture, write the chunk to its file on this thread; else show it unless
// "停止显示" is ticked, else drop it. The counter control and the display step run in one call
// on the user-interface thread, so a conversion of the area never meets a display step half
// done.
void DeliverReceived(const ReceiveChannel& channel, const char* bytes, int count);

} // namespace linkterm
