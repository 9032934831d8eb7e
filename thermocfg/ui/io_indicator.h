#pragma once
// A digital input indicator: a small filled circle in the colour that the last read gave it.

#include <QColor>
#include <QWidget>

namespace thermocfg {

class IoIndicator : public QWidget {
    Q_OBJECT
public:
    explicit IoIndicator(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

} // namespace thermocfg
