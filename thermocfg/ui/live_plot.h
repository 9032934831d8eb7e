#pragma once
// The live monitor's plot of the four channel temperatures over time, drawn on QPainter from
// the series' decimation: one column a pixel, whatever the series holds. The view follows the
// last minutes, or shows everything since the start; the mouse wheel zooms about the pointer,
// a drag pans (both leave the view where the user put it), and a cursor line reads each curve's
// value and time. Sensor errors and missing answers are gaps, marked under the curves.

#include "thermocfg/monitor/live_series.h"

#include <QWidget>

#include <array>

namespace thermocfg {

class LivePlot : public QWidget {
    Q_OBJECT
public:
    enum class View { Recent, All, Fixed };

    explicit LivePlot(QWidget* parent = nullptr);

    void SetSeries(const LiveSeries* series, qint64 startWallMs);
    void SetView(View view);
    View CurrentView() const { return view_; }
    void SetRecentSpanMs(qint64 span);
    // A paused plot keeps its view while points come in.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    void SetChannelVisible(int channel, bool visible);
    bool ChannelVisible(int channel) const { return visible_[static_cast<std::size_t>(channel)]; }

    // The time range in view, ms since the start.
    std::pair<qint64, qint64> ViewRange() const;
    // The cursor's reading at a place of the plot (empty outside the curves' area).
    QString ReadingAt(int x) const;
    // The colour of a channel's curve.
    static QColor ChannelColour(int channel);

    QSize sizeHint() const override { return {640, 320}; }

signals:
    void viewChanged();
    void cursorReading(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect PlotArea() const;
    void FixView(qint64 t0, qint64 t1);
    qint64 TimeAt(int x) const;
    QString TimeText(qint64 t, bool withMs) const;

    const LiveSeries* series_ = nullptr;
    qint64 startWallMs_ = 0;
    View view_ = View::Recent;
    qint64 recentSpanMs_ = 5 * 60 * 1000;
    qint64 fixed0_ = 0, fixed1_ = 1;
    bool paused_ = false;
    std::array<bool, LiveSeries::kChannels> visible_{true, true, true, true};
    int cursorX_ = -1;
    bool dragging_ = false;
    int dragX_ = 0;
    std::pair<qint64, qint64> dragRange_{};
};

} // namespace thermocfg
