/*
 * Keeps one chosen file per channel and sends it piece by piece. Each slot guards a shared pointer
 * with its mutex; a sender that takes a copy through file() keeps the file alive after the slot is
 * emptied or refilled. SendFileInPieces then works on that file without the slot's lock.
 */
#include "linkterm/datapath/send_file.h"

#include <algorithm>

namespace linkterm {

// The slots are never destroyed: a worker that outlives the static objects of the program (one
// that ends without its close steps) still finds them.
SendFileSlot& SerialSendFile() {
    static auto* slot = new SendFileSlot;
    return *slot;
}

SendFileSlot& NetSendFile() {
    static auto* slot = new SendFileSlot;
    return *slot;
}

bool HoldsSendFile(const SendFileSlot& slot) {
    return slot.holdsFile();
}

void SendFileSlot::hold(platform::DataFile file) {
    std::lock_guard lock(mutex_);
    file_ = std::make_shared<platform::DataFile>(std::move(file));
}

void SendFileSlot::holdFailed() {
    empty();
}

void SendFileSlot::empty() {
    std::lock_guard lock(mutex_);
    file_.reset();
}

bool SendFileSlot::holdsFile() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

std::shared_ptr<platform::DataFile> SendFileSlot::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

qint64 SendFileInPieces(platform::DataFile& file, const WriteCall& write, const SendPlan& plan,
                        const SendRun& run) {
    const std::optional<qint64> size = file.size();
    if (!size || *size <= 0)
        return 0;
    QByteArray buffer(plan.chunk, Qt::Uninitialized);
    qint64 offset = 0;
    // With a chunk of 512, a file of 1300 bytes goes out as 512, 512 and 276.
    while (offset < *size && run.active()) {
        const qint64 read =
            file.readAt(offset, buffer.data(), std::min<qint64>(plan.chunk, *size - offset));
        if (read <= 0)
            break;
        // The piece refers to buffer without copying, so buffer must not be refilled until
        // SendInPieces has returned.
        const QByteArray piece = QByteArray::fromRawData(buffer.constData(), read);
        const qint64 sent = SendInPieces(piece, false, write, plan, run);
        offset += sent;
        if (sent < read)
            break;
    }
    return offset;
}

} // namespace linkterm
