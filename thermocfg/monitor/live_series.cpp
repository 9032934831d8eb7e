/*
 * Keeps a time-ordered list of points per channel and answers the plot's questions about a stretch
 * of time. Append() turns each sample into one point per channel, gaps included, and never lets a
 * time run backwards. Decimate(), Range() and Nearest() rely on that order, as they find their
 * start by binary search.
 */
#include "thermocfg/monitor/live_series.h"

#include <algorithm>

namespace thermocfg {

namespace {

// Gives the first of several points with the same time, and end() when all points lie before t.
std::vector<SeriesPoint>::const_iterator FirstAtOrAfter(const std::vector<SeriesPoint>& points,
                                                        qint64 t) {
    return std::lower_bound(points.begin(), points.end(), t,
                            [](const SeriesPoint& p, qint64 time) { return p.t < time; });
}

} // namespace

void LiveSeries::Append(const LiveSample& sample) {
    for (int channel = 0; channel < kChannels; ++channel) {
        const LiveReading& r = sample.values[static_cast<std::size_t>(channel)];
        // Starts as a gap, so a refused request is kept as NoAnswer too. The time is stored in
        // every case, which lets the views see where the curve breaks.
        SeriesPoint point{sample.elapsedMs, 0.F, SeriesPoint::Kind::NoAnswer};
        if (r.SensorError())
            point.kind = SeriesPoint::Kind::SensorError;
        else if (r.HasWord())
            point = {sample.elapsedMs, static_cast<float>(r.Tenths()) / 10.F,
                     SeriesPoint::Kind::Value};
        Append(channel, point);
    }
}

// channel must be 0..3, as it indexes the array directly. A point at 900 after one at 1000 is
// stored at 1000.
void LiveSeries::Append(int channel, SeriesPoint point) {
    auto& points = points_[static_cast<std::size_t>(channel)];
    // Times only go forward; a point out of order would break the views' search.
    if (!points.empty() && point.t < points.back().t)
        point.t = points.back().t;
    points.push_back(point);
}

void LiveSeries::Clear() {
    for (auto& points : points_)
        points.clear();
}

const std::vector<SeriesPoint>& LiveSeries::Points(int channel) const {
    return points_[static_cast<std::size_t>(channel)];
}

std::size_t LiveSeries::PointCount() const {
    std::size_t n = 0;
    for (const auto& points : points_)
        n += points.size();
    return n;
}

qint64 LiveSeries::FirstTime() const {
    // The optional tells "no point yet" from a first point at time 0, which a plain 0 could not.
    std::optional<qint64> first;
    for (const auto& points : points_)
        if (!points.empty())
            first = first ? std::min(*first, points.front().t) : points.front().t;
    return first.value_or(0);
}

qint64 LiveSeries::LastTime() const {
    qint64 last = 0;
    for (const auto& points : points_)
        if (!points.empty())
            last = std::max(last, points.back().t);
    return last;
}

std::vector<PlotColumn> LiveSeries::Decimate(int channel, qint64 t0, qint64 t1, int columns) const {
    std::vector<PlotColumn> out;
    // An empty or reversed view ends here, which also keeps the span used as divisor above zero.
    if (columns <= 0 || t1 <= t0)
        return out;
    const auto& points = Points(channel);
    auto it = FirstAtOrAfter(points, t0);
    // Whether the curve comes into the view from a value just before it.
    bool open = it != points.begin() && std::prev(it)->kind == SeriesPoint::Kind::Value;
    const double span = static_cast<double>(t1 - t0);
    PlotColumn* column = nullptr;
    for (; it != points.end() && it->t < t1; ++it) {
        // For a view of 0 to 1000 over 100 columns, t = 995 gives 99.5 and so column 99. The
        // minimum keeps a quotient rounded up to the full width inside the last column.
        const int x = std::min(columns - 1,
                               static_cast<int>(static_cast<double>(it->t - t0) * columns / span));
        // Times ascend, so x never goes back and a change of x is enough to start a column. The
        // pointer is taken anew after each push_back, which may move the elements.
        if (!column || column->x != x) {
            out.push_back(PlotColumn{});
            column = &out.back();
            column->x = x;
        }
        switch (it->kind) {
        case SeriesPoint::Kind::Value:
            if (!column->hasValue) {
                column->hasValue = true;
                column->min = column->max = column->first = it->value;
                // Only the column's first value decides this. For value, gap, value within one
                // column, the gap shows in its flag while both values still go into min and max.
                column->joinsPrevious = open;
            } else {
                column->min = std::min(column->min, it->value);
                column->max = std::max(column->max, it->value);
            }
            column->last = it->value;
            open = true;
            break;
        case SeriesPoint::Kind::SensorError:
            column->sensorError = true;
            open = false;
            break;
        case SeriesPoint::Kind::NoAnswer:
            column->noAnswer = true;
            open = false;
            break;
        }
    }
    return out;
}

// Empty when no visible channel has a value in the view. A single value or a flat curve gives two
// equal ends, so a caller that divides by the height must allow for zero.
std::optional<std::pair<float, float>> LiveSeries::Range(const std::array<bool, kChannels>& visible,
                                                         qint64 t0, qint64 t1) const {
    std::optional<std::pair<float, float>> range;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (!visible[static_cast<std::size_t>(channel)])
            continue;
        const auto& points = Points(channel);
        for (auto it = FirstAtOrAfter(points, t0); it != points.end() && it->t < t1; ++it) {
            // Gaps carry the value 0, which would otherwise pull the range towards zero.
            if (it->kind != SeriesPoint::Kind::Value)
                continue;
            if (!range)
                range = std::pair{it->value, it->value};
            range->first = std::min(range->first, it->value);
            range->second = std::max(range->second, it->value);
        }
    }
    return range;
}

std::optional<SeriesPoint> LiveSeries::Nearest(int channel, qint64 t) const {
    const auto& points = Points(channel);
    if (points.empty())
        return std::nullopt;
    auto it = FirstAtOrAfter(points, t);
    if (it == points.end())
        return points.back();
    // A tie goes to the later point: between 100 and 200, t = 150 gives 200. The result may be a
    // gap, so the caller has to look at its kind before using the value.
    if (it != points.begin() && t - std::prev(it)->t < it->t - t)
        return *std::prev(it);
    return *it;
}

} // namespace thermocfg
