#pragma once
// A frame of the main window. Some frames draw their caption in the system's highlight colour;
// only the caption changes, the controls inside keep their own colours. The style puts the
// caption flush with the frame's left edge, where the first column of a letter whose ink starts
// at its pen position (the serifs of K and B in the window's serif face) would be cut: the
// caption is moved right until its ink keeps one column clear of the edge.

#include <QGroupBox>

namespace thermocfg {

class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    CaptionFrame(const QString& caption, bool highlighted, QWidget* parent);

    bool highlighted() const { return highlighted_; }
    // The colour the caption is drawn in.
    QColor captionColour() const;
    // The columns the caption's ink covers as it is drawn, over the rows of its label, in the
    // frame's coordinates; empty without a caption.
    QRect captionInk() const;

protected:
    void initStyleOption(QStyleOptionGroupBox* option) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionLabel() const;
    // The caption's ink, as drawn at pen position 0 (left may be negative); cached per font and
    // caption.
    std::pair<int, int> inkColumns() const;
    int captionShift() const;

    bool highlighted_;
    mutable QString inkKey_;
    mutable std::pair<int, int> ink_{0, -1};
};

} // namespace thermocfg
