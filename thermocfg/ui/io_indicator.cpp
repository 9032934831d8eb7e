#include "thermocfg/ui/io_indicator.h"

#include "thermocfg/module/fields.h"

#include <QPainter>

namespace thermocfg {

IoIndicator::IoIndicator(QWidget* parent) : QWidget(parent), colour_(kIndicatorInitial) {}

void IoIndicator::setColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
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
