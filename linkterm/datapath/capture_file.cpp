#include "linkterm/datapath/capture_file.h"

#include "linkterm/datapath/hex_text.h"

namespace linkterm {

// The slots are never destroyed: a worker that outlives the static objects of the program (one
// that ends without its close steps) still finds them.
CaptureSlot& SerialCaptureFile() {
    static auto* slot = new CaptureSlot;
    return *slot;
}

CaptureSlot& NetCaptureFile() {
    static auto* slot = new CaptureSlot;
    return *slot;
}

bool CaptureReceived(const char* bytes, int count, CaptureSlot& slot) {
    return slot.take(bytes, count);
}

void CaptureSlot::start(platform::DataFile file, bool hex, WriteFailed onWriteFailed) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    hex_ = hex;
    onWriteFailed_ = std::move(onWriteFailed);
    state_ = State::Writing;
    lastNameCheck_ = clock_.now();
}

void CaptureSlot::holdFailed() {
    std::lock_guard lock(mutex_);
    file_.close();
    onWriteFailed_ = nullptr;
    state_ = State::Failed;
}

void CaptureSlot::empty() {
    std::lock_guard lock(mutex_);
    file_.close();
    onWriteFailed_ = nullptr;
    state_ = State::Empty;
}

bool CaptureSlot::isEmpty() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Empty;
}

bool CaptureSlot::take(const char* bytes, int count) {
    WriteFailed failed;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Empty)
            return false;
        if (state_ == State::Failed || write(bytes, count))
            return true;
        file_.close();
        state_ = State::Empty;
        failed = std::move(onWriteFailed_);
        onWriteFailed_ = nullptr;
    }
    // Outside the lock: the report reaches the window, whose unticking takes the lock too.
    if (failed)
        failed();
    return false;
}

bool CaptureSlot::write(const char* bytes, int count) {
    bool ok = true;
    if (hex_) {
        FormatHexBatches(bytes, count, [&](const QByteArray& batch) {
            ok = ok && file_.writeAll(batch.constData(), batch.size());
        });
    } else {
        ok = file_.writeAll(bytes, count);
    }
    if (!ok)
        return false;
    const platform::Tick now = clock_.now();
    if (now - lastNameCheck_ < kNameCheckMs)
        return true;
    lastNameCheck_ = now;
    return file_.stillNamed();
}

} // namespace linkterm
