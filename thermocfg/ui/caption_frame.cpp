#include "thermocfg/ui/caption_frame.h"

#include <QStyleOptionGroupBox>

namespace thermocfg {

CaptionFrame::CaptionFrame(const QString& caption, bool highlighted, QWidget* parent)
    : QGroupBox(caption, parent), highlighted_(highlighted) {}

QColor CaptionFrame::captionColour() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return option.textColor.isValid() ? option.textColor : palette().color(QPalette::WindowText);
}

void CaptionFrame::initStyleOption(QStyleOptionGroupBox* option) const {
    QGroupBox::initStyleOption(option);
    if (highlighted_)
        option->textColor = palette().color(QPalette::Highlight);
}

} // namespace thermocfg
