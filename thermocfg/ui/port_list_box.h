#pragma once
// The port list of the port section: before it drops down it asks its owner to list the ports
// again, so that a port that appeared since the start (an adapter plugged in, a simulator
// started) can be chosen.

#include <QComboBox>

#include <functional>

namespace thermocfg {

class PortListBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToDropDown;
    void showPopup() override;
};

} // namespace thermocfg
