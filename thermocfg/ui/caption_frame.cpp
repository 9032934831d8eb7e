#include "thermocfg/ui/caption_frame.h"

#include <QStyleOptionGroupBox>

namespace thermocfg {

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

} // namespace thermocfg
