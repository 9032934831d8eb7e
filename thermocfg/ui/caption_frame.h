#pragma once
// A frame of the main window. Some frames draw their caption in the system's highlight colour;
// only the caption changes, the controls inside keep their own colours.

#include <QGroupBox>

namespace thermocfg {

class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    CaptionFrame(const QString& caption, bool highlighted, QWidget* parent);

    bool highlighted() const { return highlighted_; }
    // The colour the caption is drawn in.
    QColor captionColour() const;

protected:
    void initStyleOption(QStyleOptionGroupBox* option) const override;

private:
    bool highlighted_;
};

} // namespace thermocfg
