// The plot's data model: samples become points with their gaps, and a view's decimation keeps
// every column's minimum and maximum, joins the curve only where no gap lies between, and marks
// the gaps.

#include "thermocfg/monitor/live_series.h"

#include <gtest/gtest.h>

using namespace thermocfg;
using Kind = SeriesPoint::Kind;

namespace {

// Feeds a LiveSeries with whole samples or single points and checks what comes back through
// Points, Nearest, Decimate and Range. The decimation cases run from a table: each fills channel 0
// of a new series, asks for a view of t0 to t1 in a number of columns, and compares the result
// column by column. A last test repeats this on a day of points, where many share one column.
LiveSample Sample(qint64 t, std::array<LiveReading, 4> channels) {
    LiveSample s;
    s.elapsedMs = t;
    for (int i = 0; i < 4; ++i)
        s.values[i] = channels[i];
    return s;
}

LiveReading Word(std::uint16_t w) {
    return {LiveReading::State::Value, w};
}

TEST(LiveSeriesTest, SamplesBecomePointsWithTheirGaps) {
    LiveSeries series;
    const LiveReading none{LiveReading::State::NoAnswer, 0};
    const LiveReading refused{LiveReading::State::Refused, 0};
    // 0xF800 is -2048 as a signed word and would read as -204.8, so it has to be recognised before
    // the division by ten.
    series.Append(Sample(0, {Word(235), Word(0xF800), none, refused}));
    series.Append(Sample(1000, {Word(0xFFFB), Word(230), Word(1), Word(0)}));

    EXPECT_EQ(series.Points(0)[0].value, 23.5F);
    EXPECT_EQ(series.Points(0)[1].value, -0.5F);
    EXPECT_EQ(series.Points(1)[0].kind, Kind::SensorError) << "an error, not -204.8";
    EXPECT_EQ(series.Points(2)[0].kind, Kind::NoAnswer);
    EXPECT_EQ(series.Points(3)[0].kind, Kind::NoAnswer) << "a refusal is no value either";
    EXPECT_EQ(series.PointCount(), 8u);
    EXPECT_EQ(series.LastTime(), 1000);
    // 700 lies 300 ms from the second point and 700 ms from the first; 400 lies nearer the first.
    EXPECT_EQ(series.Nearest(0, 700)->t, 1000);
    EXPECT_EQ(series.Nearest(0, 400)->t, 0);
}

// Columns that hold no point are left out of the expected list, so a column is identified by its x
// and not by its index.
struct DecimationCase {
    const char* what;
    std::vector<SeriesPoint> points;
    qint64 t0, t1;
    int columns;
    std::vector<PlotColumn> expected;
};

PlotColumn Col(int x, float min, float max, float first, float last, bool joins) {
    PlotColumn c;
    c.x = x;
    c.hasValue = true;
    c.min = min;
    c.max = max;
    c.first = first;
    c.last = last;
    c.joinsPrevious = joins;
    return c;
}

PlotColumn Gap(int x, bool error) {
    PlotColumn c;
    c.x = x;
    c.sensorError = error;
    c.noAnswer = !error;
    return c;
}

// The four values are compared only when the column has a value; in a pure gap column they carry
// no meaning and may hold anything.
bool Same(const PlotColumn& a, const PlotColumn& b) {
    return a.x == b.x && a.hasValue == b.hasValue && a.sensorError == b.sensorError &&
           a.noAnswer == b.noAnswer && a.joinsPrevious == b.joinsPrevious &&
           (!a.hasValue ||
            (a.min == b.min && a.max == b.max && a.first == b.first && a.last == b.last));
}

TEST(LiveSeriesTest, DecimationKeepsExtremesAndGaps) {
    // Each case works out at 10 ms a column. In the first, the points at 0 to 4 ms share column 0,
    // with minimum -4, maximum 9, first 1 and last 3. In the view from 40 to 100, the point at 50
    // falls into column (50 - 40) / 10 = 1.
    const DecimationCase cases[] = {
        {"ten points a column keep their spike and their dip",
         {{0, 1}, {1, 9}, {2, 2}, {3, -4}, {4, 3}, {10, 5}, {11, 6}},
         0,
         20,
         2,
         {Col(0, -4, 9, 1, 3, false), Col(1, 5, 6, 5, 6, true)}},
        {"an error mark breaks the curve and is marked",
         {{0, 1}, {10, 0, Kind::SensorError}, {20, 3}},
         0,
         30,
         3,
         {Col(0, 1, 1, 1, 1, false), Gap(1, true), Col(2, 3, 3, 3, 3, false)}},
        {"a missing answer inside a column: its values do not join across it",
         {{0, 1}, {1, 0, Kind::NoAnswer}, {2, 3}},
         0,
         10,
         1,
         {[] {
             // A column can hold values and a gap mark at once, which neither Col nor Gap builds
             // alone.
             PlotColumn c = Col(0, 1, 3, 1, 3, false);
             c.noAnswer = true;
             return c;
         }()}},
        {"zoomed in: empty columns between points are joined over",
         {{0, 1}, {100, 2}},
         0,
         200,
         20,
         {Col(0, 1, 1, 1, 1, false), Col(10, 2, 2, 2, 2, true)}},
        {"a view that starts after a value joins to it; points outside are left out",
         {{0, 1}, {50, 2}, {60, 3}, {200, 4}},
         40,
         100,
         6,
         {Col(1, 2, 2, 2, 2, true), Col(2, 3, 3, 3, 3, true)}},
        {"a view that starts after a gap does not",
         {{0, 0, Kind::NoAnswer}, {50, 2}},
         40,
         100,
         6,
         {Col(1, 2, 2, 2, 2, false)}},
    };
    for (const DecimationCase& c : cases) {
        SCOPED_TRACE(c.what);
        LiveSeries series;
        for (const SeriesPoint& p : c.points)
            series.Append(0, p);
        const auto got = series.Decimate(0, c.t0, c.t1, c.columns);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Same(got[i], c.expected[i])) << "column " << i << " at x " << got[i].x;
    }
}

TEST(LiveSeriesTest, TheFullViewOfADayKeepsEveryExtreme) {
    // 24 h at 1 Hz: a slow wave with one spike and one dip a second long.
    LiveSeries series;
    constexpr qint64 kDay = 86'400'000;
    for (qint64 t = 0; t < kDay; t += 1000) {
        // The wave stays between 20 and just under 26, so 99 and -50 can come only from the two
        // single points set below. With 86.4 points to a column, a decimation that merely picked
        // samples would probably miss them.
        float v = 20.F + static_cast<float>(t % 600'000) / 100'000.F;
        if (t == 43'210'000)
            v = 99.F;
        if (t == 7'777'000)
            v = -50.F;
        series.Append(0, {t, v});
    }
    const auto columns = series.Decimate(0, 0, kDay, 1000);
    ASSERT_EQ(columns.size(), 1000u) << "every column holds points";
    float max = -1e9F, min = 1e9F;
    for (const PlotColumn& c : columns) {
        max = std::max(max, c.max);
        min = std::min(min, c.min);
    }
    EXPECT_EQ(max, 99.F);
    EXPECT_EQ(min, -50.F);
    // With 1000 columns returned, index and x must agree; a skipped or doubled column before the
    // middle would shift them.
    EXPECT_EQ(columns[500].x, 500);
    const auto range = series.Range({true, false, false, false}, 0, kDay);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, -50.F);
    EXPECT_EQ(range->second, 99.F);
}

} // namespace
