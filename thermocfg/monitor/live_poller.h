#pragma once
// The live monitor's polling as a state machine driven by its owner's ticks: one round of reads
// (the four channel temperatures, the module temperature, the inputs) per interval, one request
// at a time. An answer is taken as soon as it is a whole frame that fits its request, so a round
// costs what its frames need on the line and the module's turnarounds; a request that gets no
// answer within its wait is a gap in the round, and polling goes on.

#include "platform/clock.h"
#include "thermocfg/link/hex_codec.h"
#include "thermocfg/monitor/live_sample.h"

#include <functional>
#include <optional>
#include <vector>

namespace thermocfg {

// The port as the poller uses it: frames out, whatever arrived since the last take in.
class PollLink {
public:
    virtual ~PollLink() = default;
    virtual void Send(const ByteArray& frame) = 0;
    virtual ByteArray Take() = 0;
};

struct LivePollerSettings {
    int station = 1;
    int intervalMs = 1000; // from the start of one round to the start of the next; 0: at once
    std::int32_t baudrate = 9600;
    int bitsPerCharacter = 10;
};

class LivePoller {
public:
    LivePoller(PollLink& link, const LivePollerSettings& settings);

    // One step at the tick `now`, with the wall clock's time for the sample's stamp: sends,
    // collects and times out as due. A finished round comes back as its sample.
    std::optional<LiveSample> Step(platform::Tick now, qint64 wallMs);

    // The frames of one round, in the order they are sent (the window's own read commands).
    const std::vector<ByteArray>& Requests() const { return requests_; }
    // How long each request waits for its answer.
    int AnswerWaitMs() const { return answerWaitMs_; }
    // The silence the line keeps between an answer and the next request (3.5 characters).
    int TurnaroundMs() const { return turnaroundMs_; }
    std::uint64_t Rounds() const { return rounds_; }

private:
    void SendCurrent(platform::Tick now);
    void Settle(platform::Tick now, LiveReading reading);

    PollLink& link_;
    LivePollerSettings settings_;
    std::vector<ByteArray> requests_;
    int answerWaitMs_ = 500;
    int turnaroundMs_ = 2;

    bool started_ = false;
    platform::Tick startTick_ = 0;
    platform::Tick roundDue_ = 0;
    platform::Tick sendDue_ = 0;
    platform::Tick sentAt_ = 0;
    bool inRound_ = false;
    bool waiting_ = false;
    std::size_t current_ = 0;
    ByteArray collected_;
    LiveSample sample_;
    std::optional<LiveSample> finished_;
    std::uint64_t rounds_ = 0;
};

} // namespace thermocfg
