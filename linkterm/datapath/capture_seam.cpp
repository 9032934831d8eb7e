#include "linkterm/datapath/capture_seam.h"

namespace linkterm {

// Until the capture path keeps an open file here, no slot takes a chunk.
struct CaptureSlot {};

CaptureSlot& SerialCaptureFile() {
    static CaptureSlot slot;
    return slot;
}

CaptureSlot& NetCaptureFile() {
    static CaptureSlot slot;
    return slot;
}

bool CaptureReceived(const char*, int, CaptureSlot&, bool) {
    return false;
}

} // namespace linkterm

namespace linkterm {

// Until the file path keeps an open file here, a slot is empty and a send through it does
// nothing.
struct SendFileSlot {};

SendFileSlot& SerialSendFile() {
    static SendFileSlot slot;
    return slot;
}

SendFileSlot& NetSendFile() {
    static SendFileSlot slot;
    return slot;
}

bool HoldsSendFile(const SendFileSlot&) {
    return false;
}

} // namespace linkterm
