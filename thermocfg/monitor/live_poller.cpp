#include "thermocfg/monitor/live_poller.h"

#include "thermocfg/module/answer_check.h"
#include "thermocfg/module/commands.h"

#include <algorithm>

namespace thermocfg {

namespace {

// The round's requests, built by the window's own read commands.
std::vector<ByteArray> RoundRequests(int station) {
    FieldSnapshot fields;
    fields.Slaveaddr = QString::number(station);
    const GuardValues guards{};
    std::vector<ByteArray> frames;
    auto add = [&](Command command, int channel) {
        fields.CHx = channel;
        const CommandOutcome outcome = RunCommand(command, fields, guards);
        if (outcome.request)
            if (auto frame = SealRequest(*outcome.request))
                frames.push_back(*frame);
    };
    for (int channel = 0; channel < kLiveChannels; ++channel)
        add(Command::Command8, channel);
    add(Command::Command25, -1);
    add(Command::Command18, -1);
    return frames;
}

bool Due(platform::Tick now, platform::Tick due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

} // namespace

LivePoller::LivePoller(PollLink& link, const LivePollerSettings& settings)
    : link_(link), settings_(settings), requests_(RoundRequests(settings.station)) {
    if (!requests_.empty())
        answerWaitMs_ = thermocfg::AnswerWaitMs(requests_.front(), settings.baudrate,
                                                settings.bitsPerCharacter);
    if (settings.baudrate > 0)
        turnaroundMs_ = std::max(2, (35 * settings.bitsPerCharacter + settings.baudrate - 1) /
                                        settings.baudrate);
}

std::optional<LiveSample> LivePoller::Step(platform::Tick now, qint64 wallMs) {
    finished_.reset();
    if (!started_) {
        started_ = true;
        startTick_ = now;
        roundDue_ = now;
        link_.Take(); // what came before the monitor began belongs to no request of it
    }
    if (!inRound_) {
        if (!Due(now, roundDue_))
            return std::nullopt;
        inRound_ = true;
        current_ = 0;
        sample_ = LiveSample{};
        sample_.wallMs = wallMs;
        sample_.elapsedMs = static_cast<qint64>(now - startTick_);
        sendDue_ = now;
    }
    if (!waiting_) {
        if (Due(now, sendDue_))
            SendCurrent(now);
        return std::nullopt;
    }

    const ByteArray arrived = link_.Take();
    collected_.insert(collected_.end(), arrived.begin(), arrived.end());
    const ByteArray& request = requests_[current_];
    const std::size_t length = ExpectedAnswerLength(collected_);
    if (length > 0 && collected_.size() >= length) {
        const ByteArray frame(collected_.begin(), collected_.begin() + length);
        if (CheckCRC(frame, static_cast<std::int16_t>(frame.size()))) {
            const AnswerVerdict verdict = CheckAnswerAgainst(request, frame);
            if (verdict.fit == AnswerFit::Fits) {
                Settle(now, {LiveReading::State::Value,
                             static_cast<std::uint16_t>(frame[3] << 8 | frame[4])});
                return finished_;
            }
            if (verdict.fit == AnswerFit::Exception) {
                Settle(now, {LiveReading::State::Refused, 0});
                return finished_;
            }
        }
        // A frame that is not this request's answer (noise, a late answer, another station):
        // dropped; the request waits on for its own until its time runs out.
        collected_.erase(collected_.begin(), collected_.begin() + length);
    }
    if (static_cast<std::int32_t>(now - sentAt_) >= answerWaitMs_)
        Settle(now, {LiveReading::State::NoAnswer, 0});
    return finished_;
}

void LivePoller::SendCurrent(platform::Tick now) {
    collected_.clear();
    link_.Take(); // late bytes of an earlier request
    link_.Send(requests_[current_]);
    sentAt_ = now;
    waiting_ = true;
}

void LivePoller::Settle(platform::Tick now, LiveReading reading) {
    sample_.values[current_] = reading;
    waiting_ = false;
    ++current_;
    sendDue_ = now + static_cast<platform::Tick>(turnaroundMs_);
    if (current_ < requests_.size())
        return;
    inRound_ = false;
    ++rounds_;
    roundDue_ += static_cast<platform::Tick>(settings_.intervalMs);
    // A round that took longer than the interval: the next starts after the turnaround, not in
    // a burst of rounds that were missed.
    if (Due(now, roundDue_))
        roundDue_ = now + static_cast<platform::Tick>(turnaroundMs_);
    finished_ = sample_;
}

} // namespace thermocfg
