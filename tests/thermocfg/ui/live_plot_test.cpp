// The live plot as the user handles it: the wheel zooms about the pointer, a drag pans, both
// leave the view where the user put it while points come in; a pause holds the view; the
// cursor reads each visible curve's value and time, and names a gap for what it is.

#include "thermocfg/monitor/live_series.h"
#include "thermocfg/ui/live_plot.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using thermocfg::LivePlot;
using thermocfg::LiveSeries;
using thermocfg::SeriesPoint;

namespace {

class LivePlotTest : public testing::Test {
protected:
    void SetUp() override {
        // Ten minutes at 1 Hz; CH2 has a sensor error and CH3 a missing answer at 300 s.
        for (qint64 t = 0; t < 600'000; t += 1000)
            for (int c = 0; c < 4; ++c) {
                SeriesPoint p{t, 20.F + static_cast<float>(c)};
                if (t == 300'000 && c == 1)
                    p.kind = SeriesPoint::Kind::SensorError;
                if (t == 300'000 && c == 2)
                    p.kind = SeriesPoint::Kind::NoAnswer;
                series.Append(c, p);
            }
        plot.resize(666, 300); // 600 columns of curves
        plot.SetSeries(&series, 0);
        plot.show();
    }
    void Wheel(int x, int steps) {
        const QPointF at(x, 100);
        QWheelEvent e(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &e);
    }
    // The plot's x of a time in the current view.
    int XOf(qint64 t) {
        const auto [t0, t1] = plot.ViewRange();
        return 56 + static_cast<int>((t - t0) * 600 / (t1 - t0));
    }

    LiveSeries series;
    LivePlot plot;
};

TEST_F(LivePlotTest, WheelZoomsAboutThePointerAndDragPans) {
    EXPECT_EQ(plot.ViewRange(), (std::pair<qint64, qint64>{300'000 - 1000, 600'000 - 1000}))
        << "the last five minutes follow the newest point";
    plot.SetView(LivePlot::View::All);
    const int x = XOf(150'000);
    Wheel(x, 2);
    const auto [z0, z1] = plot.ViewRange();
    EXPECT_EQ(plot.CurrentView(), LivePlot::View::Fixed);
    EXPECT_NEAR(static_cast<double>(z1 - z0), 600'001 * 0.64, 2000);
    EXPECT_NEAR(XOf(150'000), x, 2) << "the time under the pointer stays under it";

    // A drag of 100 pixels to the left moves the view later by a sixth of its span.
    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(400, 100));
    QTest::mouseMove(&plot, QPoint(300, 100));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(300, 100));
    const auto [p0, p1] = plot.ViewRange();
    EXPECT_NEAR(static_cast<double>(p0 - z0), (z1 - z0) / 6.0, 1000);
    EXPECT_EQ(p1 - p0, z1 - z0);

    // New points do not move a view the user placed; choosing a view again follows them.
    series.Append(0, {700'000, 30.F});
    EXPECT_EQ(plot.ViewRange(), (std::pair{p0, p1}));
    plot.SetView(LivePlot::View::Recent);
    EXPECT_EQ(plot.ViewRange().second, 700'000);
    plot.SetPaused(true);
    series.Append(0, {800'000, 30.F});
    EXPECT_EQ(plot.ViewRange().second, 700'000) << "paused";
}

TEST_F(LivePlotTest, TheCursorReadsValuesAndNamesTheGaps) {
    plot.SetView(LivePlot::View::All);
    const QString at = plot.ReadingAt(XOf(300'000));
    EXPECT_TRUE(at.contains(QStringLiteral("CH1 20.0 ℃"))) << at.toStdString();
    EXPECT_TRUE(at.contains(QStringLiteral("CH2 错误"))) << at.toStdString();
    EXPECT_TRUE(at.contains(QStringLiteral("CH3 无应答"))) << at.toStdString();
    EXPECT_TRUE(at.contains(QStringLiteral("CH4 23.0 ℃"))) << at.toStdString();
    plot.SetChannelVisible(0, false);
    EXPECT_FALSE(plot.ReadingAt(XOf(300'000)).contains(QStringLiteral("CH1")));
    EXPECT_TRUE(plot.ReadingAt(10).isEmpty()) << "left of the curves' area";
    // The plot draws without a fault however far it is zoomed.
    for (int i = 0; i < 12; ++i)
        Wheel(XOf(300'000), 3);
    EXPECT_GE(plot.ViewRange().second - plot.ViewRange().first, 2000);
    EXPECT_FALSE(plot.grab().isNull());
}

} // namespace
