/*
 * Splits a received piece at its read times and shows the chunks in turn, breaking the line first
 * where the idle gap asks for it; the splitter carries the last read time from one piece to the
 * next.
 */
#include "linkterm/datapath/timed_display.h"

#include "linkterm/datapath/receive_display.h"

#include "platform/time_of_day.h"

#include <algorithm>

namespace linkterm {

platform::Tick SerialFrameGapMs(int baudRate) {
    if (baudRate <= 0)
        return kNetFrameGapMs;
    // 3.5 characters of 11 bits: 38.5 bit times, in whole milliseconds rounded up.
    const auto rate = static_cast<std::uint64_t>(baudRate);
    // Adding rate - 1 rounds the division up: 9600 baud gives 48099 / 9600 = 5 ms, while 115200
    // gives 1, which the next line raises to 2.
    const auto ms = static_cast<platform::Tick>((38'500u + rate - 1) / rate);
    return std::max<platform::Tick>(ms, 2);
}

bool FrameSplitter::startsFrame(platform::Tick readAt, platform::Tick gapMs) {
    const bool starts = seen_ && platform::msBetweenTimesOfDay(last_, readAt) >= gapMs;
    seen_ = true;
    last_ = readAt;
    return starts;
}

void ShowTimedIn(AreaText& area, ZeroMarkList& marks, bool hex, const TimedBytes& piece,
                 qsizetype from, const TimedDisplay& display, FrameSplitter& splitter) {
    const std::vector<Arrival>& arrivals = piece.arrivals;
    const qsizetype size = piece.bytes.size();
    const bool breaks = display.frames || (hex && display.stamps);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const qsizetype begin = std::max(arrivals[i].offset, from);
        const qsizetype end = i + 1 < arrivals.size() ? arrivals[i + 1].offset : size;
        // Called even for a chunk that shows nothing: its read time still counts for the next gap.
        const bool starts = splitter.startsFrame(arrivals[i].at, display.gapMs);
        if (begin >= end)
            continue;
        if (breaks && starts)
            area.breakLine();
        area.setArrivalTime(arrivals[i].at);
        ShowReceivedIn(area, marks, hex, piece.bytes.constData() + begin, end - begin);
    }
}

} // namespace linkterm
