/*
 * Runs the owner's optional callback, then opens the usual popup.
 */
#include "thermocfg/ui/port_list_box.h"

namespace thermocfg {

void PortListBox::showPopup() {
    if (aboutToDropDown)
        aboutToDropDown();
    QComboBox::showPopup();
}

} // namespace thermocfg
