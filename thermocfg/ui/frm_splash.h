#pragma once
// frmSplash: the borderless start-up window. Its 100 ms timer counts SplashTicks; at the
// fifteenth tick it shows the main window, at the twentieth it closes. A click on it closes it
// at once. labURL shows the maker's web address and opens it when clicked.

#include <QWidget>

#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QTimer;

namespace thermocfg {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(std::function<void()> showMain, QWidget* parent = nullptr);

    std::int32_t SplashTicks = 0;

    // One tick of Timer1 (public so that a test can count ticks without waiting for them).
    void Timer1_Timer();
    // Every time the splash becomes the active window.
    void Form_Activate();

    QTimer* timer() const { return Timer1; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> showMain_;
    QTimer* Timer1;
    QLabel* picture_;
    QGroupBox* Frame1;
    QLabel* Label1;
    QLabel* labURL;
};

} // namespace thermocfg
