#include "linkterm/datapath/capture_file.h"

#include "linkterm/datapath/hex_text.h"

#include <utility>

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
    auto capture = std::make_shared<Capture>();
    capture->file = std::move(file);
    capture->hex = hex;
    capture->onWriteFailed = std::move(onWriteFailed);
    capture->lastNameCheck = clock_.now();
    std::shared_ptr<Capture> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, std::move(capture));
    state_ = State::Writing;
}

void CaptureSlot::holdFailed() {
    std::shared_ptr<Capture> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, nullptr);
    state_ = State::Failed;
}

void CaptureSlot::empty() {
    // Declared before the lock, so a file that nobody writes now closes after it is released.
    std::shared_ptr<Capture> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, nullptr);
    state_ = State::Empty;
}

bool CaptureSlot::isEmpty() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Empty;
}

bool CaptureSlot::take(const char* bytes, int count) {
    std::shared_ptr<Capture> capture;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Empty)
            return false;
        if (state_ == State::Failed)
            return true;
        capture = current_;
    }
    WriteFailed failed;
    {
        std::lock_guard writing(capture->writing);
        if (!capture->file.isOpen() || write(*capture, bytes, count))
            return true;
        capture->file.close();
        failed = std::move(capture->onWriteFailed);
        capture->onWriteFailed = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        // Unticked (or another capture started) while the write was under way: the user has
        // already ended this capture, so there is nothing to report.
        if (current_ != capture)
            return true;
        current_.reset();
        state_ = State::Empty;
    }
    // Outside the locks: the report reaches the window, whose unticking takes the slot's lock.
    if (failed)
        failed();
    return false;
}

bool CaptureSlot::write(Capture& capture, const char* bytes, int count) {
    bool ok = true;
    if (capture.hex) {
        FormatHexBatches(bytes, count, [&](const QByteArray& batch) {
            ok = ok && capture.file.writeAll(batch.constData(), batch.size());
        });
    } else {
        ok = capture.file.writeAll(bytes, count);
    }
    if (!ok)
        return false;
    const platform::Tick now = clock_.now();
    if (now - capture.lastNameCheck < kNameCheckMs)
        return true;
    capture.lastNameCheck = now;
    return capture.file.stillNamed();
}

} // namespace linkterm
