#pragma once
// The sender machinery of both channels: a chain of send runs (one at a time, each with its own
// flag and an interruptible pause) and the send of one buffer in pieces.

#include "linkterm/datapath/run_chain.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace linkterm {

class SendRun {
public:
    bool active() const { return active_.load(); }
    // Sleeps ms milliseconds, or less when the run is stopped. Returns whether it still runs.
    bool pause(unsigned ms);
    void stop();
    // Marks the run ended by itself (a single send is done).
    void finish() { active_.store(false); }

private:
    std::atomic<bool> active_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
};

class SenderChannel : public RunChain<SendRun> {
public:
    // The channel's sender flag: a run is active.
    bool sending() const { return active(); }
};

// Writes bytes and reports how many were taken: 0 when none could be taken now (tried again
// after the pause), negative when the destination is gone (the send ends).
using WriteCall = std::function<int(const char* data, int count)>;

struct SendPlan {
    int chunk = 512;                            // bytes per write
    std::function<void(std::uint32_t)> counted; // adds to the sent counter and shows it
    std::function<void(unsigned ms)> sleep;     // the 1 ms pause after each write
};

// Sends data in pieces: with newLine first 0x0D 0x0A (empty data sends nothing at all), then
// min(remaining, chunk) bytes per write with a pause after each; a partial write continues where
// it stopped, a write of 0 is tried again, a failed one ends the send. The counter rises by what
// each write took, the line break included. Stops between pieces when the run is stopped.
// tail (a check, a line break after the text) joins the piece that holds the data's last bytes,
// so that on a datagram socket it travels in the same datagram; that piece may then be longer
// than plan.chunk. Returns the data and tail bytes written.
qsizetype SendInPieces(const QByteArray& data, bool newLine, const WriteCall& write,
                       const SendPlan& plan, const SendRun& run, const QByteArray& tail = {});

// The bytes a send area's text stands for: parsed hexadecimal, or the text itself with every
// marked 0x07 turned back into 0x00.
class ZeroMarkList;
QByteArray BuildSendData(const QByteArray& text, bool hex, const ZeroMarkList* marks);

// The interval edit: at most 7 characters, the decimal number at their start (no digits: 0).
int ReadInterval(const QString& text);

} // namespace linkterm
