#pragma once
// What the main dialog 101 holds: every control by resource number, with its kind, caption or
// initial text, the name a screen reader gives it, and the entries of its list. The dialog is
// built from this table; the layout places the same numbers.

#include <vector>

namespace linkterm {

enum class ControlKind {
    Frame,        // group frame
    Label,        // static text
    SunkenStatic, // status-row static
    Counter,      // byte counter static
    DropDownList, // drop-down list without sorting
    Button,       // push button
    CheckBox,     // check box
    RadioButton,  // radio button
    Edit,         // single-line edit
    NumberEdit,   // single-line edit that takes digits only
    IpAddress,    // four-field IPv4 address control
    ReceiveArea,  // read-only multi-line area
    SendArea,     // multi-line area
    Picture,      // static that shows bitmap 114
};

struct ControlRow {
    int id;
    ControlKind kind;
    const char* text;           // caption or initial text (UTF-8), "" for none
    const char* accessibleName; // caption, or what the control is for
};

struct ListRow {
    int id;
    std::vector<const char*> entries;
    int selected; // -1: nothing selected
};

// In creation order: frames first, so that the controls inside them lie above them.
const std::vector<ControlRow>& MainDialogControls();
const ControlRow* FindControlRow(int id);
const std::vector<ListRow>& MainDialogLists();

} // namespace linkterm
