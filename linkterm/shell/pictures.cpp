/*
 * Paints one vector picture, a rounded screen with a square wave, through a single routine that
 * scales its strokes and trace with the rectangle it is given. The icon and the logo differ only
 * in that rectangle and in the ground filled in beforehand. Nothing is cached, so each call
 * renders afresh.
 */
#include "linkterm/shell/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace linkterm {

namespace {

// A terminal screen with a signal trace: the picture of both the icon and the logo.
void drawScreen(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(r.topLeft(), r.bottomLeft());
    bg.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    bg.setColorAt(1, QColor(0x0b, 0x24, 0x4a));
    p.setPen(QPen(QColor(0x9d, 0xb8, 0xd9), r.height() / 16.0));
    p.setBrush(bg);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 8.0, r.height() / 8.0);

    // A square-wave trace across the screen, as a serial line shows it.
    QPainterPath trace;
    const double left = r.left() + r.width() * 0.12, right = r.right() - r.width() * 0.12;
    const double hi = r.top() + r.height() * 0.32, lo = r.top() + r.height() * 0.68;
    const int steps = 6;
    const double step = (right - left) / steps;
    trace.moveTo(left, lo);
    // Each step draws the vertical edge and then the flat stretch after it. In the 56 x 30 logo a
    // step is 42.56 / 6, about 7.1 pixels, between the heights 9.6 and 20.4.
    for (int i = 0; i < steps; ++i) {
        const double level = (i % 2 == 0) ? hi : lo;
        trace.lineTo(left + i * step, level);
        trace.lineTo(left + (i + 1) * step, level);
    }
    p.setPen(QPen(QColor(0x5c, 0xf2, 0x8a), r.height() / 12.0, Qt::SolidLine, Qt::SquareCap,
                  Qt::MiterJoin));
    // Without this the gradient brush would also fill the open path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
}

} // namespace

void PaintIconPicture(QPainter& p, int size) {
    // Takes 80 % of the height, centred: at size 64 the rectangle starts at 6.4 and is 51.2 high.
    drawScreen(p, QRectF(0, size * 0.1, size, size * 0.8));
}

QImage IconPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintIconPicture(p, size);
    p.end();
    return image;
}

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(IconPicture(size)));
    return icon;
}

QPixmap LogoBitmap() {
    QPixmap pm(56, 30);
    pm.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&pm);
    drawScreen(p, QRectF(0, 0, 56, 30));
    return pm;
}

} // namespace linkterm
