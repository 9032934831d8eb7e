#pragma once
// 查找模块 as a state machine driven by its owner's ticks: every port of a list at every rate of
// a list, one probe each, until a module answers or the owner stops it. Unlike the hidden
// auto-find button's scan it goes on to the next rate when a rate cannot be opened, so the
// rates after an unsupported one are tried too, and it takes only a frame that answers the
// probe (or refuses it) for a module.

#include "platform/clock.h"
#include "thermocfg/link/hex_codec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace thermocfg {

// The port as the search uses it: one port at a time, opened at one rate with one stop bit and
// no parity.
class SearchPort {
public:
    virtual ~SearchPort() = default;
    virtual bool Open(std::int32_t port, std::int32_t baudrate) = 0;
    virtual void Close() = 0;
    virtual void Send(const ByteArray& frame) = 0;
    virtual ByteArray Take() = 0;
};

struct SearchEvent {
    enum class Kind {
        Trying,   // a probe begins at port, rate
        Tried,    // it ended without a module: not opened, or no answer
        Found,    // a module answered at port, rate (answer holds its frame)
        Finished, // every probe is done, or the search was stopped
    };
    Kind kind = Kind::Finished;
    std::int32_t port = 0;
    std::int32_t rate = 0;
    bool opened = false; // for Tried
    ByteArray answer;    // for Found
};

class ModuleSearch {
public:
    ModuleSearch(SearchPort& port, std::vector<std::int32_t> ports, std::vector<std::int32_t> rates,
                 ByteArray probe);

    // Every rate a module can run at that the serial port class can open: 1200 to 115200.
    static std::vector<std::int32_t> ModuleRates();
    // How long a probe waits for its answer at a rate: twice the time of the probe and its
    // longest answer on the line, and 100 ms for the module's turnaround; at least 150 ms.
    static int ProbeWaitMs(const ByteArray& probe, std::int32_t baudrate);

    // The events of one step at the tick `now`.
    std::vector<SearchEvent> Step(platform::Tick now);
    // Ends the search: the port is closed and the next step reports Finished.
    void Stop();

    std::size_t Done() const { return next_; }
    std::size_t Total() const { return ports_.size() * rates_.size(); }
    bool Finished() const { return finished_; }

private:
    SearchPort& port_;
    std::vector<std::int32_t> ports_;
    std::vector<std::int32_t> rates_;
    ByteArray probe_;
    std::size_t next_ = 0;
    bool probing_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    platform::Tick sentAt_ = 0;
    int waitMs_ = 0;
    ByteArray collected_;
};

} // namespace thermocfg
