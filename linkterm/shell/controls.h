#pragma once
// The main dialog's controls, known by their resource numbers. Every call may be made from any
// thread: from a worker it runs on the user-interface thread through the bridge and waits.
// Once the dialog has ended (or before it exists) the calls do nothing and read as empty.

#include <QString>

class QWidget;

namespace linkterm {

// The widget of a resource number, or nullptr (user-interface thread only).
QWidget* Control(int id);
// The main dialog (owner of message boxes), or nullptr before it exists / after it closed.
QWidget* MainDialog();

QString GetControlText(int id);
void SetControlText(int id, const QString& text);
bool IsControlChecked(int id); // check box or radio button
void SetControlChecked(int id, bool checked);
void EnableControl(int id, bool enabled);
bool IsControlEnabled(int id);
int GetListSelection(int id); // combo box index, -1 for none
void SetListSelection(int id, int index);

// Drop-down lists: their entries.
void ClearList(int id);
void AddListEntry(int id, const QString& text);
int GetListCount(int id);

} // namespace linkterm
