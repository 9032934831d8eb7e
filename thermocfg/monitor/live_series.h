#pragma once
// What the live plot draws: per channel, every point of the monitor's run in time order, and a
// view's decimation to one column a pixel. A column keeps the minimum and the maximum of its
// points (so a spike shows however far the view is zoomed out) and the first and last value, to
// join it to its neighbours; a sensor error or a missing answer is a gap that breaks the curve
// and is marked in its column.

#include "thermocfg/monitor/live_sample.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace thermocfg {

struct SeriesPoint {
    enum class Kind : std::uint8_t { Value, SensorError, NoAnswer };
    qint64 t = 0;      // ms since the monitor started
    float value = 0.F; // degrees, for a Value
    Kind kind = Kind::Value;
};

struct PlotColumn {
    int x = 0; // column, from 0 at the view's start
    bool hasValue = false;
    float min = 0.F, max = 0.F, first = 0.F, last = 0.F;
    bool sensorError = false; // the column holds an error mark
    bool noAnswer = false;    // the column holds a missing answer
    // The first value of this column continues the curve of the last value before it (no gap
    // between them); the earlier value may lie in an earlier column, or before the view.
    bool joinsPrevious = false;
};

class LiveSeries {
public:
    static constexpr int kChannels = kLiveChannels;

    void Append(const LiveSample& sample);
    void Append(int channel, SeriesPoint point);
    void Clear();

    const std::vector<SeriesPoint>& Points(int channel) const;
    std::size_t PointCount() const;
    // The time of the first and the last point of any channel (0 when empty).
    qint64 FirstTime() const;
    qint64 LastTime() const;

    // The columns of one channel for a view of [t0, t1) over `columns` pixels. Columns without
    // points are left out; the curve joins across them where no gap lies between.
    std::vector<PlotColumn> Decimate(int channel, qint64 t0, qint64 t1, int columns) const;
    // The value range of the points of the visible channels in [t0, t1).
    std::optional<std::pair<float, float>> Range(const std::array<bool, kChannels>& visible,
                                                 qint64 t0, qint64 t1) const;
    // The point of a channel nearest to t, if any.
    std::optional<SeriesPoint> Nearest(int channel, qint64 t) const;

private:
    std::array<std::vector<SeriesPoint>, kChannels> points_;
};

} // namespace thermocfg
