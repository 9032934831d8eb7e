#pragma once
// The drop-down of an editable list (the sensor type list) as the window's other lists drop
// down: rows of the list's own font and of the height the style gives the other lists' rows,
// and room for every item without scrolling.

class QComboBox;

namespace thermocfg {

void DropDownLikeTheOtherLists(QComboBox* list);

} // namespace thermocfg
