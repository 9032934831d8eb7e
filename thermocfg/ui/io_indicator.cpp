#include "thermocfg/ui/io_indicator.h"

#include "thermocfg/module/fields.h"

#include <QPainter>

namespace thermocfg {

namespace {

// What a colour of the decoder says about the input.
QString StateOf(const QColor& colour) {
    if (colour == kIndicatorActive)
        return QStringLiteral("有效");
    if (colour == kIndicatorInactive)
        return QStringLiteral("无效");
    return QStringLiteral("无数据"); // not read yet, or blanked by a read whose answer is due
}

} // namespace

IoIndicator::IoIndicator(const QString& purpose, QWidget* parent)
    : QWidget(parent), purpose_(purpose), colour_(kIndicatorInitial) {
    describe();
}

void IoIndicator::setColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    describe();
    update();
}

void IoIndicator::describe() {
    // Setting the description announces the change to assistive technologies.
    setAccessibleDescription(purpose_ + QStringLiteral("：") + StateOf(colour_));
}

void IoIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    const int side = qMin(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

} // namespace thermocfg
