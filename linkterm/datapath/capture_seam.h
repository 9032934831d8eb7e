#pragma once
// Where the data paths meet the files: the capture slot that each receive thread hands its
// chunks to, and the send-file slot that each sender reads. The slots live for the whole run.

namespace linkterm {

struct CaptureSlot; // capture_file.h

CaptureSlot& SerialCaptureFile();
CaptureSlot& NetCaptureFile();

// Called by the receive thread with every chunk, right after it was counted and before the
// display: while the slot holds a capture, writes the chunk to its file (raw bytes or "%02X "
// text, as fixed when the capture started) and returns true; while the slot is empty
// ("保存至文件" not ticked) returns false and the chunk goes on to the display.
bool CaptureReceived(const char* bytes, int count, CaptureSlot& slot);

struct SendFileSlot; // send_file.h

SendFileSlot& SerialSendFile();
SendFileSlot& NetSendFile();

// Whether the slot holds a file to send.
bool HoldsSendFile(const SendFileSlot& slot);

} // namespace linkterm
