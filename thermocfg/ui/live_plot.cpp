/*
 * Draws the channel curves of a LiveSeries and turns wheel and drag input into changes of the time
 * range in view. ViewRange supplies that range to painting, to the cursor reading and to zooming,
 * so a following view moves as the series grows, while FixView freezes it. Times are milliseconds
 * since the start, and startWallMs_ turns them into clock time for the labels. The series is only
 * pointed to, so it must stay alive until SetSeries replaces it.
 */
#include "thermocfg/ui/live_plot.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace thermocfg {

namespace {

constexpr int kLeft = 56, kRight = 10, kTop = 10, kBottom = 34;
constexpr int kGapBand = 5; // height of a channel's gap marks under the curves
// Lower limit for the width of a view. It also keeps the span above zero, by which paintEvent
// divides.
constexpr qint64 kShortestSpanMs = 2000;

// A round step for about `ticks` labels over `span`.
double NiceStep(double span, int ticks) {
    const double raw = span / std::max(1, ticks);
    // The power of ten at or below raw, so one of the factors fits. A span of 7.7 with 6 ticks
    // gives raw 1.28, magnitude 1 and a step of 2. The span must be above zero for the logarithm.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (raw <= f * magnitude)
            return f * magnitude;
    return 10 * magnitude;
}

// Must stay in ascending order: paintEvent takes the first step that fits and falls back to the
// last.
constexpr qint64 kTimeSteps[] = {1000,    2000,    5000,     10000,    15000,    30000,
                                 60000,   120000,  300000,   600000,   900000,   1800000,
                                 3600000, 7200000, 10800000, 21600000, 43200000, 86400000};

} // namespace

LivePlot::LivePlot(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events would come only while a button is held, and the cursor line
    // would not follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
    setAccessibleName(QStringLiteral("温度曲线"));
}

QColor LivePlot::ChannelColour(int channel) {
    static const QColor colours[] = {QColor(0, 90, 200), QColor(220, 110, 0), QColor(0, 150, 60),
                                     QColor(160, 40, 170)};
    // The mask keeps the index inside the table: channel 5 gets the colour of channel 1.
    return colours[channel & 3];
}

void LivePlot::SetSeries(const LiveSeries* series, qint64 startWallMs) {
    series_ = series;
    startWallMs_ = startWallMs;
    update();
}

void LivePlot::SetView(View view) {
    // Fixed has no range of its own to jump to, so it freezes what is shown now.
    if (view == View::Fixed) {
        const auto [t0, t1] = ViewRange();
        FixView(t0, t1);
        return;
    }
    view_ = view;
    // Choosing a following view ends a pause, since a paused plot must not move.
    paused_ = false;
    emit viewChanged();
    update();
}

void LivePlot::SetRecentSpanMs(qint64 span) {
    recentSpanMs_ = std::max(kShortestSpanMs, span);
    update();
}

void LivePlot::SetPaused(bool paused) {
    // Pausing freezes the current range. Resuming clears only the flag: the view stays Fixed until
    // SetView picks a following one.
    if (paused) {
        const auto [t0, t1] = ViewRange();
        FixView(t0, t1);
    }
    paused_ = paused;
    update();
}

void LivePlot::SetChannelVisible(int channel, bool visible) {
    visible_[static_cast<std::size_t>(channel)] = visible;
    update();
}

void LivePlot::FixView(qint64 t0, qint64 t1) {
    view_ = View::Fixed;
    fixed0_ = t0;
    // A range that is too short grows at its end only: 5000 to 5500 becomes 5000 to 7000.
    fixed1_ = std::max(t0 + kShortestSpanMs, t1);
    emit viewChanged();
    update();
}

std::pair<qint64, qint64> LivePlot::ViewRange() const {
    const qint64 last = series_ ? series_->LastTime() : 0;
    switch (view_) {
    case View::Recent: {
        // Until the series is as long as the span, the view starts at 0 and the curve grows into
        // it: 40 s of data in a 5 minute view shows 0 to 300000.
        const qint64 end = std::max(last, recentSpanMs_);
        return {end - recentSpanMs_, end};
    }
    case View::All:
        return {series_ ? series_->FirstTime() : 0, std::max<qint64>(last, kShortestSpanMs) + 1};
    case View::Fixed:
        break;
    }
    return {fixed0_, fixed1_};
}

QRect LivePlot::PlotArea() const {
    // At least one pixel each way, because the width is a divisor in the time conversions.
    return QRect(kLeft, kTop, std::max(1, width() - kLeft - kRight),
                 std::max(1, height() - kTop - kBottom));
}

qint64 LivePlot::TimeAt(int x) const {
    const QRect area = PlotArea();
    const auto [t0, t1] = ViewRange();
    // Places outside the area are not clamped and give times outside the view. With 600 pixels
    // showing 0 to 300000, 300 pixels from the left edge is 150000.
    return t0 +
           static_cast<qint64>(static_cast<double>(x - area.left()) * (t1 - t0) / area.width());
}

QString LivePlot::TimeText(qint64 t, bool withMs) const {
    return QDateTime::fromMSecsSinceEpoch(startWallMs_ + t)
        .toString(withMs ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString LivePlot::ReadingAt(int x) const {
    const QRect area = PlotArea();
    if (!series_ || x < area.left() || x > area.right())
        return {};
    const qint64 t = TimeAt(x);
    const auto [t0, t1] = ViewRange();
    // Within half a column, or the nearest point when points are sparser than columns.
    const qint64 reach = std::max<qint64>((t1 - t0) / area.width(), 1000);
    QStringList parts{TimeText(t, false)};
    for (int channel = 0; channel < LiveSeries::kChannels; ++channel) {
        if (!visible_[static_cast<std::size_t>(channel)])
            continue;
        const auto point = series_->Nearest(channel, t);
        QString shown = QStringLiteral("-");
        // A point farther off than reach leaves the dash. At 300000 ms over 600 pixels a column is
        // 500 ms, so the floor of 1000 ms applies.
        if (point && std::abs(point->t - t) <= reach) {
            switch (point->kind) {
            case SeriesPoint::Kind::Value:
                shown = QString::number(point->value, 'f', 1) + QStringLiteral(" ℃");
                break;
            case SeriesPoint::Kind::SensorError:
                shown = QStringLiteral("错误");
                break;
            case SeriesPoint::Kind::NoAnswer:
                shown = QStringLiteral("无应答");
                break;
            }
            shown += QStringLiteral(" (%1)").arg(TimeText(point->t, true));
        }
        parts << QStringLiteral("CH%1 %2").arg(channel + 1).arg(shown);
    }
    return parts.join(QStringLiteral("   "));
}

void LivePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect area = PlotArea();
    const auto [t0, t1] = ViewRange();
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    if (!series_)
        return;

    // The value range of what is in view, with a little room above and below.
    auto range = series_->Range(visible_, t0, t1).value_or(std::pair{0.F, 1.F});
    // A nearly flat curve gets a range of one degree about its middle, so that yOf never divides
    // by zero: a constant 25.0 is drawn on 24.5 to 25.5 before padding.
    if (range.second - range.first < 1.F) {
        const float mid = (range.first + range.second) / 2;
        range = {mid - 0.5F, mid + 0.5F};
    }
    const double pad = (range.second - range.first) * 0.05;
    const double v0 = range.first - pad, v1 = range.second + pad;
    // Keeps the rows of gap marks, one for each channel, clear of the curves.
    const double curveBottom = area.bottom() - LiveSeries::kChannels * kGapBand - 2;
    const double curveHeight = curveBottom - area.top();
    auto yOf = [&](float v) { return curveBottom - (v - v0) / (v1 - v0) * curveHeight; };

    // Grid and labels.
    const QColor grid = palette().color(QPalette::Midlight);
    const QColor text = palette().color(QPalette::Text);
    const double vStep = NiceStep(v1 - v0, 6);
    // Starts at the first multiple of the step inside the range: 24.45 to 25.55 has a step of 0.2
    // and labels from 24.6 to 25.4.
    for (double v = std::ceil(v0 / vStep) * vStep; v <= v1; v += vStep) {
        const int y = static_cast<int>(yOf(static_cast<float>(v)));
        p.setPen(grid);
        p.drawLine(area.left() + 1, y, area.right() - 1, y);
        p.setPen(text);
        p.drawText(QRect(0, y - 8, kLeft - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', vStep < 1 ? 1 : 0));
    }
    const qint64 span = t1 - t0;
    // The longest step stands if none gives few enough lines. For 300000 ms, 30 s would give 10
    // steps, so one minute is taken, with 5.
    qint64 tStep = kTimeSteps[std::size(kTimeSteps) - 1];
    for (const qint64 s : kTimeSteps)
        if (span / s <= 8) {
            tStep = s;
            break;
        }
    // Shifts the times to local clock time before rounding. Otherwise hour lines in a zone at
    // UTC+5:30 would fall on the half hour.
    const qint64 wallOffset = QDateTime::fromMSecsSinceEpoch(startWallMs_).offsetFromUtc() * 1000;
    const qint64 firstWall = startWallMs_ + t0 + wallOffset;
    for (qint64 w = (firstWall / tStep + 1) * tStep; w < startWallMs_ + t1 + wallOffset;
         w += tStep) {
        const qint64 t = w - wallOffset - startWallMs_;
        const int x =
            area.left() + static_cast<int>(static_cast<double>(t - t0) * area.width() / span);
        p.setPen(grid);
        p.drawLine(x, area.top() + 1, x, area.bottom() - 1);
        if (x - 40 < 0 || x + 40 > width())
            continue; // a label that would be cut
        p.setPen(text);
        p.drawText(QRect(x - 40, area.bottom() + 2, 80, 16), Qt::AlignCenter, TimeText(t, false));
    }

    // The curves, and their gaps under them.
    std::vector<QLineF> lines;
    for (int channel = 0; channel < LiveSeries::kChannels; ++channel) {
        if (!visible_[static_cast<std::size_t>(channel)])
            continue;
        const auto columns = series_->Decimate(channel, t0, t1, area.width());
        lines.clear();
        // A column adds at most two lines, since the joining line and the tick for a lone point
        // exclude each other.
        lines.reserve(columns.size() * 2);
        std::vector<QRectF> errors, silences;
        // Starts empty for each channel, so a curve is never joined to that of another channel.
        std::optional<QPointF> previous;
        // Channel 0 has the top row and the last channel the bottom one.
        const double band = area.bottom() - (LiveSeries::kChannels - channel) * kGapBand;
        for (const PlotColumn& c : columns) {
            const double x = area.left() + c.x + 0.5;
            // Marks come before the test for a value, because a column without one may still have
            // a gap to show.
            if (c.sensorError)
                errors.emplace_back(x - 1.5, band, 3, kGapBand - 1);
            if (c.noAnswer)
                silences.emplace_back(x - 1.5, band, 3, kGapBand - 1);
            if (!c.hasValue)
                continue;
            if (c.joinsPrevious && previous)
                lines.emplace_back(*previous, QPointF(x, yOf(c.first)));
            // The bar spans all values of the column. If they are equal, the comparison counts as
            // 1 and gives the bar a pixel of length.
            lines.emplace_back(QPointF(x, yOf(c.min)), QPointF(x, yOf(c.max) - (c.min == c.max)));
            previous = QPointF(x, yOf(c.last));
            // A lone flat point also gets a short horizontal tick, or it would hardly be seen.
            if (!c.joinsPrevious && c.min == c.max)
                lines.emplace_back(QPointF(x - 1, yOf(c.first)), QPointF(x + 1, yOf(c.first)));
        }
        p.setPen(QPen(ChannelColour(channel), 1.5));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 0, 0));
        for (const QRectF& r : errors)
            p.drawRect(r);
        p.setBrush(QColor(150, 150, 150));
        for (const QRectF& r : silences)
            p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    }

    // leaveEvent sets the cursor to -1, which is left of the area and so hides the line.
    if (cursorX_ >= area.left() && cursorX_ <= area.right()) {
        p.setPen(QPen(text, 1, Qt::DashLine));
        p.drawLine(cursorX_, area.top(), cursorX_, area.bottom());
    }
    p.setPen(text);
    const QString legend = QStringLiteral("红: 传感器错误  灰: 无应答") +
                           (paused_ ? QStringLiteral("   已暂停") : QString());
    p.drawText(QRect(kLeft, height() - 16, width() - kLeft, 16), Qt::AlignLeft, legend);
}

void LivePlot::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const auto [t0, t1] = ViewRange();
    const qint64 at = TimeAt(static_cast<int>(event->position().x()));
    // Each notch scales both sides of the pointer by 0.8, so the time under it keeps its place: 0
    // to 100000 zoomed in at 25000 becomes 5000 to 85000.
    const double factor = std::pow(0.8, steps);
    const qint64 n0 = at - static_cast<qint64>((at - t0) * factor);
    const qint64 n1 = at + static_cast<qint64>((t1 - at) * factor);
    FixView(n0, n1);
    event->accept();
}

void LivePlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    dragX_ = static_cast<int>(event->position().x());
    // Moves are measured from the range at the press, so rounding does not add up and new points
    // cannot shift the view during a drag.
    dragRange_ = ViewRange();
}

void LivePlot::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // A click without sideways movement leaves a following view as it is.
    if (dragging_ && x != dragX_) {
        // Dragging right shows earlier times: 60 of 600 pixels over 300000 ms shifts the view by
        // -30000.
        const qint64 shift =
            static_cast<qint64>(static_cast<double>(dragX_ - x) *
                                (dragRange_.second - dragRange_.first) / PlotArea().width());
        FixView(dragRange_.first + shift, dragRange_.second + shift);
    }
    cursorX_ = x;
    // Read after the pan, so the text matches the range now in view.
    emit cursorReading(ReadingAt(x));
    update();
}

void LivePlot::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void LivePlot::leaveEvent(QEvent*) {
    cursorX_ = -1;
    update();
}

} // namespace thermocfg
