#include "thermocfg/ui/splash_picture.h"

#include "thermocfg/ui/song_font.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace thermocfg {

namespace {

// A line of the type plate, centred at the top of box. As outlines, the text keeps its place
// and shape in an SVG file, whatever fonts the program that shows the file has.
void DrawPlateLine(QPainter& p, const QRectF& box, const QFont& font, const QString& text,
                   bool asOutlines) {
    if (!asOutlines) {
        p.setFont(font);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
        return;
    }
    const QFontMetricsF metrics(font);
    QPainterPath outline;
    outline.addText(QPointF(box.center().x() - metrics.horizontalAdvance(text) / 2,
                            box.top() + metrics.ascent()),
                    font, text);
    p.fillPath(outline, p.pen().color());
}

// The module seen from the front: a DIN-rail housing with two screw-terminal rows, the
// status lamps and the type plate.
void DrawModule(QPainter& p, const QRectF& body, bool textAsOutlines = false) {
    p.setPen(QPen(QColor(40, 48, 60), 2));
    QLinearGradient shell(body.topLeft(), body.bottomRight());
    shell.setColorAt(0, QColor(236, 239, 243));
    shell.setColorAt(1, QColor(188, 195, 205));
    p.setBrush(shell);
    p.drawRoundedRect(body, 10, 10);

    // Terminal rows, six screws each, top and bottom.
    const double pitch = body.width() / 7.0;
    for (int row = 0; row < 2; ++row) {
        const double y = row == 0 ? body.top() + 12 : body.bottom() - 48;
        QRectF block(body.left() + 14, y, body.width() - 28, 36);
        p.setBrush(QColor(46, 125, 50));
        p.setPen(QPen(QColor(27, 80, 30), 1.5));
        p.drawRoundedRect(block, 4, 4);
        for (int i = 0; i < 6; ++i) {
            const QPointF centre(body.left() + pitch * (i + 1), y + 18);
            p.setBrush(QColor(210, 210, 200));
            p.setPen(QPen(QColor(90, 90, 80), 1.2));
            p.drawEllipse(centre, 11, 11);
            p.drawLine(centre + QPointF(-7, 0), centre + QPointF(7, 0));
        }
    }

    // Type plate.
    QRectF plate(body.left() + 26, body.top() + 70, body.width() - 52, body.height() - 150);
    p.setBrush(QColor(20, 58, 110));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(Qt::white);
    DrawPlateLine(p, plate.adjusted(0, 14, 0, 0), SongFont(26, true), QStringLiteral("TQ4802"),
                  textAsOutlines);
    DrawPlateLine(p, plate.adjusted(0, 70, 0, 0), SongFont(12), QStringLiteral("温度变送模块"),
                  textAsOutlines);
    DrawPlateLine(p, plate.adjusted(0, 104, 0, 0), SongFont(9),
                  QStringLiteral("4×AI  4×DI  RS-485"), textAsOutlines);

    // Lamps: power, run, communication.
    const QColor lamps[] = {QColor(230, 40, 40), QColor(60, 200, 80), QColor(250, 180, 30)};
    for (int i = 0; i < 3; ++i) {
        const QPointF centre(plate.left() + 36 + i * 44, plate.bottom() - 26);
        p.setBrush(lamps[i]);
        p.setPen(QPen(QColor(10, 20, 40), 1));
        p.drawEllipse(centre, 7, 7);
    }
}

// A temperature curve across the background, for the product's purpose.
void DrawCurve(QPainter& p, const QRectF& area) {
    QPainterPath path(QPointF(area.left(), area.bottom()));
    const int steps = 80;
    for (int i = 1; i <= steps; ++i) {
        const double x = area.left() + area.width() * i / steps;
        const double t = static_cast<double>(i) / steps;
        const double y =
            area.bottom() - area.height() * (1 - (1 - t) * (1 - t)) - 6 * ((i % 9) - 4) / 4.0;
        path.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

void PaintModuleIcon(QPainter& p, int size) {
    // The module is drawn at the splash's scale and shrunk as a whole, so that its plate,
    // screws and lamps keep their proportions at every icon size.
    const QRectF body(0, 0, 250, 400);
    const double margin = 4;
    const double scale = size / (body.height() + 2 * margin);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((size - body.width() * scale) / 2, margin * scale);
    p.scale(scale, scale);
    DrawModule(p, body, true);
    p.restore();
}

QImage DrawModuleIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintModuleIcon(p, size);
    p.end();
    return image;
}

QPixmap DrawSplashPicture() {
    QPixmap picture(kSplashPictureWidth, kSplashPictureHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kSplashPictureHeight);
    sky.setColorAt(0, QColor(14, 52, 104));
    sky.setColorAt(1, QColor(38, 120, 186));
    p.fillRect(picture.rect(), sky);
    DrawCurve(p, QRectF(0, 300, kSplashPictureWidth, 280));

    DrawModule(p, QRectF(470, 120, 250, 400));

    p.setPen(Qt::white);
    p.setFont(SongFont(34, true));
    p.drawText(QRectF(50, 150, 420, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TQ4802"));
    p.setFont(SongFont(22, true));
    p.drawText(QRectF(50, 220, 420, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("温度变送模块"));
    p.setFont(SongFont(13));
    const QString features[] = {
        QStringLiteral("PT100 / PT1000 热电阻"),  QStringLiteral("K J R S T E B N 热电偶"),
        QStringLiteral("±100mV、电阻、NTC 输入"), QStringLiteral("四路数字量输入"),
        QStringLiteral("Modbus-RTU 串口通讯"),
    };
    double y = 300;
    for (const QString& line : features) {
        p.drawText(QRectF(56, y, 400, 28), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 34;
    }
    p.setFont(SongFont(16, true));
    p.drawText(QRectF(50, 560, 700, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("调试软件"));
    p.end();
    return picture;
}

} // namespace thermocfg
