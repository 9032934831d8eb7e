/*
 * Searches for a module by sending one probe at each pair of port and rate. The owner calls Step
 * repeatedly; a call either starts a probe, or collects bytes and ends the probe on a fitting
 * answer or at its deadline. The counter next_ identifies the pair and doubles as the progress.
 * The port stays open only while probing_ is true, and Finished is reported once, after which Step
 * returns no events.
 */
#include "thermocfg/module/module_search.h"

#include "thermocfg/link/comm.h"
#include "thermocfg/module/answer_check.h"

#include <algorithm>

namespace thermocfg {

namespace {

SearchEvent Event(SearchEvent::Kind kind, std::int32_t port = 0, std::int32_t rate = 0,
                  bool opened = false, ByteArray answer = {}) {
    SearchEvent e;
    e.kind = kind;
    e.port = port;
    e.rate = rate;
    e.opened = opened;
    e.answer = std::move(answer);
    return e;
}

constexpr int kBitsPerCharacter = 10; // the probe goes out at 8 N 1
constexpr int kTurnaroundMs = 100;
constexpr int kShortestWaitMs = 150;

} // namespace

ModuleSearch::ModuleSearch(SearchPort& port, std::vector<std::int32_t> ports,
                           std::vector<std::int32_t> rates, ByteArray probe)
    : port_(port), ports_(std::move(ports)), rates_(std::move(rates)), probe_(std::move(probe)) {}

std::vector<std::int32_t> ModuleSearch::ModuleRates() {
    std::vector<std::int32_t> rates;
    for (const std::int32_t rate :
         {1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200})
        if (cComm::BaudCodeOf(rate) >= 0)
            rates.push_back(rate);
    return rates;
}

int ModuleSearch::ProbeWaitMs(const ByteArray& probe, std::int32_t baudrate) {
    if (baudrate <= 0)
        return kShortestWaitMs;
    const auto bits =
        static_cast<std::int64_t>(probe.size() + AnswerLengthFor(probe)) * kBitsPerCharacter;
    // Rounds up to whole milliseconds. For 15 characters, 150 bits take 125 ms at 1200 baud,
    // giving a wait of 350 ms; at 9600 they take 16 ms, and the 150 ms minimum applies.
    const int lineMs = static_cast<int>((bits * 1000 + baudrate - 1) / baudrate);
    return std::max(kShortestWaitMs, 2 * lineMs + kTurnaroundMs);
}

void ModuleSearch::Stop() {
    if (probing_)
        port_.Close();
    probing_ = false;
    stopped_ = true;
}

std::vector<SearchEvent> ModuleSearch::Step(platform::Tick now) {
    std::vector<SearchEvent> events;
    if (finished_)
        return events;
    // Must precede the divisions below: with no rates Total() is 0, so the search ends here
    // instead of dividing by zero.
    if (stopped_ || (!probing_ && next_ >= Total())) {
        finished_ = true;
        events.push_back(Event(SearchEvent::Kind::Finished));
        return events;
    }
    // Rates vary fastest: with three rates, next_ = 4 means the second port at its second rate.
    const std::int32_t port = ports_[next_ / rates_.size()];
    const std::int32_t rate = rates_[next_ % rates_.size()];
    if (!probing_) {
        events.push_back(Event(SearchEvent::Kind::Trying, port, rate));
        if (!port_.Open(port, rate)) {
            ++next_;
            events.push_back(Event(SearchEvent::Kind::Tried, port, rate, false));
            return events;
        }
        port_.Take(); // what the port held before the probe answers nothing
        port_.Send(probe_);
        collected_.clear();
        sentAt_ = now;
        waitMs_ = ProbeWaitMs(probe_, rate);
        probing_ = true;
        return events;
    }

    const ByteArray arrived = port_.Take();
    collected_.insert(collected_.end(), arrived.begin(), arrived.end());
    // Bytes may arrive in pieces over several steps, so nothing is judged until the expected
    // length is there.
    const std::size_t length = ExpectedAnswerLength(collected_);
    if (length > 0 && collected_.size() >= length) {
        const ByteArray frame(collected_.begin(), collected_.begin() + length);
        const AnswerFit fit = CheckCRC(frame, static_cast<std::int16_t>(frame.size()))
                                  ? CheckAnswerAgainst(probe_, frame).fit
                                  : AnswerFit::Stray;
        if (fit != AnswerFit::Stray) {
            port_.Close();
            probing_ = false;
            finished_ = true;
            // Counts the successful probe as done too.
            ++next_;
            events.push_back(Event(SearchEvent::Kind::Found, port, rate, true, frame));
            events.push_back(Event(SearchEvent::Kind::Finished));
            return events;
        }
        // Drops just the stray frame; bytes after it stay for the next step, and the deadline is
        // not extended.
        collected_.erase(collected_.begin(), collected_.begin() + length);
    }
    // Checked after the bytes, so a complete answer picked up in the deadline's own step still
    // counts.
    if (static_cast<std::int32_t>(now - sentAt_) >= waitMs_) {
        port_.Close();
        probing_ = false;
        ++next_;
        events.push_back(Event(SearchEvent::Kind::Tried, port, rate, true));
    }
    return events;
}

} // namespace thermocfg
