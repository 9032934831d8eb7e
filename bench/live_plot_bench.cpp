// The live monitor's plot holding 24 hours of four channels at 1 Hz (345 600 points): the time
// of one redraw in a real window (run it under X11, e.g. QT_QPA_PLATFORM=xcb on Xvfb) when the
// view scrolls with the last 5 minutes and when it shows all 24 hours, against a baseline in the
// same run: the same plot holding only the last 5 minutes. A frame of the display is 16.7 ms.

#include "thermocfg/monitor/live_series.h"
#include "thermocfg/ui/live_plot.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr int kFrames = 120;

void Fill(thermocfg::LiveSeries& series, qint64 from, qint64 to) {
    for (qint64 t = from; t < to; t += 1000) {
        thermocfg::LiveSample s;
        s.elapsedMs = t;
        for (int c = 0; c < 4; ++c) {
            const double v = 200 + 50 * c +
                             80 * std::sin(static_cast<double>(t) / (3.6e6 + c * 1e5)) +
                             static_cast<double>((t / 1000 * 7 + c * 13) % 11);
            s.values[c] = {thermocfg::LiveReading::State::Value, static_cast<std::uint16_t>(v)};
        }
        if (t % 3'600'000 == 0)
            s.values[1] = {thermocfg::LiveReading::State::NoAnswer, 0}; // a gap an hour
        if (t % 7'200'000 == 0)
            s.values[2] = {thermocfg::LiveReading::State::Value, 0xF800}; // a sensor error
        series.Append(s);
    }
}

struct Figures {
    double median, worst;
};

// Redraws the plot kFrames times, each after the series grew by one sample (a scrolling view
// moves by a second each frame), and times the synchronous repaint.
Figures Measure(thermocfg::LivePlot& plot, thermocfg::LiveSeries& series, qint64& next) {
    std::vector<double> ms;
    for (int i = 0; i < kFrames; ++i) {
        Fill(series, next, next + 1000);
        next += 1000;
        QElapsedTimer clock;
        clock.start();
        plot.repaint();
        QApplication::processEvents();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QApplication::platformName()));

    thermocfg::LiveSeries small, day;
    Fill(small, kDayMs - 300'000, kDayMs);
    Fill(day, 0, kDayMs);
    std::printf("points: baseline %zu, day %zu\n", small.PointCount(), day.PointCount());

    thermocfg::LivePlot plot;
    plot.resize(1000, 480);
    plot.show();
    QApplication::processEvents();

    qint64 next = kDayMs;
    plot.SetSeries(&small, 0);
    plot.SetView(thermocfg::LivePlot::View::All);
    const Figures base = Measure(plot, small, next);

    next = kDayMs;
    plot.SetSeries(&day, 0);
    plot.SetView(thermocfg::LivePlot::View::Recent);
    const Figures scrolled = Measure(plot, day, next);
    plot.SetView(thermocfg::LivePlot::View::All);
    const Figures all = Measure(plot, day, next);

    std::printf("redraw of a %dx%d plot, median / worst of %d frames:\n", plot.width(),
                plot.height(), kFrames);
    std::printf("  baseline, 5 minutes held:     %6.2f / %6.2f ms\n", base.median, base.worst);
    std::printf("  24 h held, last 5 min shown:  %6.2f / %6.2f ms (%.1fx the baseline)\n",
                scrolled.median, scrolled.worst, scrolled.median / base.median);
    std::printf("  24 h held, all 24 h shown:    %6.2f / %6.2f ms (%.1fx the baseline)\n",
                all.median, all.worst, all.median / base.median);
    std::printf("  goal: under 16 ms a frame\n");
    return 0;
}
