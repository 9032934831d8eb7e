#pragma once
// A digital input indicator: a small filled circle in the colour that the last read gave it.
// Assistive technologies read what the colour says (active, inactive or nothing read) in its
// description, after what the indicator is for.

#include <QColor>
#include <QString>
#include <QWidget>

namespace thermocfg {

class IoIndicator : public QWidget {
    Q_OBJECT
public:
    explicit IoIndicator(const QString& purpose, QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    QString purpose_;
    QColor colour_;
};

} // namespace thermocfg
