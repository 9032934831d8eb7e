#include "linkterm/datapath/sender.h"

#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/zero_marks.h"

#include <QString>

#include <chrono>

namespace linkterm {

bool SendRun::pause(unsigned ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !active_.load(); });
    return active_.load();
}

void SendRun::stop() {
    {
        std::lock_guard lock(mutex_);
        active_.store(false);
    }
    wake_.notify_all();
}

namespace {

// Writes size bytes in pieces of at most plan.chunk, counting what each write took; a partial
// write goes on where it stopped, a write of 0 is tried again after the pause, a failed one ends
// the send. The last glued bytes are never cut from the piece before them. Returns the bytes
// written.
qsizetype writePieces(const char* bytes, qsizetype size, const WriteCall& write,
                      const SendPlan& plan, const SendRun& run, qsizetype glued = 0) {
    qsizetype done = 0;
    while (done < size && run.active()) {
        const qsizetype left = size - done;
        const int piece = static_cast<int>(left - glued > plan.chunk ? plan.chunk : left);
        const int written = write(bytes + done, piece);
        if (written < 0)
            break;
        if (written > 0) {
            plan.counted(static_cast<std::uint32_t>(written));
            done += written;
        }
        plan.sleep(1);
    }
    return done;
}

} // namespace

qsizetype SendInPieces(const QByteArray& data, bool newLine, const WriteCall& write,
                       const SendPlan& plan, const SendRun& run, const QByteArray& tail) {
    if (newLine) {
        if (data.isEmpty())
            return 0;
        // The line break is counted as the device takes it, like the data: a counter that
        // rose by bytes that never left would report a failed send as sent.
        if (writePieces("\r\n", 2, write, plan, run) < 2)
            return 0;
    }
    if (tail.isEmpty() || data.isEmpty())
        return writePieces(data.constData(), data.size(), write, plan, run);
    const QByteArray whole = data + tail;
    return writePieces(whole.constData(), whole.size(), write, plan, run, tail.size());
}

QByteArray BuildSendData(const QByteArray& text, bool hex, const ZeroMarkList* marks) {
    if (hex)
        return ParseHexText(text);
    QByteArray data = text;
    if (marks) {
        for (const std::uint32_t p : marks->positions()) {
            if (p >= static_cast<std::uint32_t>(data.size()))
                break;
            if (data[p] == '\x07')
                data[p] = '\0';
        }
    }
    return data;
}

int ReadInterval(const QString& text) {
    const QString head = text.left(7);
    qsizetype i = 0;
    while (i < head.size() && head[i].isSpace())
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == u'-' || head[i] == u'+')) {
        negative = head[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < head.size() && head[i] >= u'0' && head[i] <= u'9'; ++i)
        value = value * 10 + (head[i].unicode() - u'0');
    return static_cast<int>(negative ? -value : value);
}

} // namespace linkterm
