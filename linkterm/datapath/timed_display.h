#pragma once
// The display step of a receive path with read times: 分帧 starts a new display line where the
// line was idle for the frame gap, and 显示时间戳 hands the read time of each chunk to the area,
// which stamps the lines it starts. Neither adds or changes a byte.

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/receive_queue.h"
#include "linkterm/datapath/zero_marks.h"

#include "platform/clock.h"

namespace linkterm {

// The frame gap of a serial line: 3.5 character times of 11 bits at the rate, rounded up to
// whole milliseconds, at least 2 ms (the read times are whole milliseconds, so a shorter gap
// would split a steady stream).
platform::Tick SerialFrameGapMs(int baudRate);
inline constexpr platform::Tick kNetFrameGapMs = 20;

struct TimedDisplay {
    bool frames = false;      // 分帧
    bool stamps = false;      // 显示时间戳: the area stamps its lines with the read times
    platform::Tick gapMs = 0; // idle time that ends a frame
};

// Whether data read at a time of day starts a new frame: the line was idle for at least the gap
// since the data before it was read. One per channel; the first data starts no frame.
class FrameSplitter {
public:
    bool startsFrame(platform::Tick readAt, platform::Tick gapMs);

private:
    bool seen_ = false;
    platform::Tick last_ = 0;
};

// Shows piece.bytes from from on as ShowReceivedIn does, chunk by chunk of their read times.
// A line is broken before a chunk that starts a frame when frames are on, and also in
// hexadecimal display while stamps are on (there a stamp marks a frame).
void ShowTimedIn(AreaText& area, ZeroMarkList& marks, bool hex, const TimedBytes& piece,
                 qsizetype from, const TimedDisplay& display, FrameSplitter& splitter);

} // namespace linkterm
