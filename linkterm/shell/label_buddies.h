#pragma once
// Each setting's label is the buddy of the control after it, so that assistive technologies
// read the label with the control's value ("串口号" with "COM1"): a drop-down list tells only
// its current entry otherwise.

namespace linkterm {

// Makes each settings label the buddy of its control. After the controls exist.
void LinkLabelsToTheirControls();

} // namespace linkterm
