#pragma once
// Filled by the main dialog as it builds its controls (user-interface thread only).

class QWidget;

namespace linkterm {

void RegisterControl(int id, QWidget* widget);
void SetMainDialogWindow(QWidget* dialog); // nullptr when the dialog ends
void ForgetControls();

} // namespace linkterm
