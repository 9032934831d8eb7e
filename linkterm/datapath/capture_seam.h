#pragma once
// The capture path's entry from the receive loops. The capture slot holds the open capture
// file of a channel; the receive thread reads it at every chunk.

namespace linkterm {

struct CaptureSlot;

CaptureSlot& SerialCaptureFile();
CaptureSlot& NetCaptureFile();

// Writes one received chunk to the slot's file, as raw bytes or as "%02X " text. Called on the
// receive thread for every chunk, right after it was counted. Returns whether the chunk was
// taken: false while the slot holds no capture ("保存至文件" not ticked), and then the chunk goes
// on to the display.
bool CaptureReceived(const char* bytes, int count, CaptureSlot& slot, bool hex);

} // namespace linkterm

namespace linkterm {

// The send-file slots of both channels ("发送文件"): the file chosen for sending, or nothing.
struct SendFileSlot;

SendFileSlot& SerialSendFile();
SendFileSlot& NetSendFile();

// Whether the slot holds a file to send.
bool HoldsSendFile(const SendFileSlot& slot);

} // namespace linkterm
