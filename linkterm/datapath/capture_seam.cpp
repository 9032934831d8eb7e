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
