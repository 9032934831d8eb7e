#include "thermocfg/ui/caption_frame.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace thermocfg {

namespace {

// Columns the ink of caption would leave clear on the left, at the least.
constexpr int kEdgeClearance = 1;

} // namespace

CaptionFrame::CaptionFrame(const QString& caption, bool highlighted, QWidget* parent)
    : QGroupBox(caption, parent), highlighted_(highlighted) {}

QColor CaptionFrame::captionColour() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return option.palette.color(QPalette::WindowText);
}

void CaptionFrame::initStyleOption(QStyleOptionGroupBox* option) const {
    QGroupBox::initStyleOption(option);
    if (highlighted_) {
        // Some styles draw the caption in textColor, others (Fusion) in the option's window
        // text colour; the option's palette paints nothing but this frame.
        const QColor highlight = palette().color(QPalette::Highlight);
        option->textColor = highlight;
        option->palette.setColor(QPalette::WindowText, highlight);
    }
}

QRect CaptionFrame::captionLabel() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
}

std::pair<int, int> CaptionFrame::inkColumns() const {
    const QString key = font().key() + QLatin1Char('\n') + title();
    if (key == inkKey_)
        return ink_;
    // The metrics of the face round a glyph's bearing to whole pixels; what the rasteriser puts
    // down is what counts, so the caption is drawn once off screen and its ink looked up.
    const QFontMetrics metrics(font());
    const int pad = metrics.height();
    QImage image(metrics.horizontalAdvance(title()) + 2 * pad, 2 * metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(pad, metrics.ascent() + metrics.height() / 2, title());
    }
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) != 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    inkKey_ = key;
    ink_ = first < 0 ? std::pair{0, -1} : std::pair{first - pad, last - pad};
    return ink_;
}

int CaptionFrame::captionShift() const {
    if (title().isEmpty())
        return 0;
    return std::max(0, kEdgeClearance - (captionLabel().left() + inkColumns().first));
}

QRect CaptionFrame::captionInk() const {
    if (title().isEmpty())
        return {};
    const QRect label = captionLabel();
    const auto [first, last] = inkColumns();
    const int x = label.left() + captionShift();
    return QRect(QPoint(x + first, label.top()), QPoint(x + last, label.bottom()));
}

void CaptionFrame::paintEvent(QPaintEvent* event) {
    const int shift = captionShift();
    if (shift == 0) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QStyleOptionGroupBox frame = option;
    frame.subControls &= ~QStyle::SC_GroupBoxLabel;
    painter.drawComplexControl(QStyle::CC_GroupBox, frame);
    QStyleOptionGroupBox caption = option;
    caption.subControls = QStyle::SC_GroupBoxLabel;
    painter.translate(shift, 0);
    painter.drawComplexControl(QStyle::CC_GroupBox, caption);
}

} // namespace thermocfg
