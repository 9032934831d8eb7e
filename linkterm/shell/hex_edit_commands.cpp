/*
 * Connects the hexadecimal boxes of the two send areas to the editor: a click passes the box's
 * state and its area number to SetHexEditing, which records them in the shared HexEdit() state and
 * then converts the area. A start step ties each box's enabled state to its channel's file box.
 */
#include "linkterm/shell/hex_edit_commands.h"

#include "linkterm/areas/hex_editor.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

#include <QAbstractButton>

namespace linkterm {

void SetHexEditing(QWidget* dialog, int areaId, bool on) {
    HexEditState& state = HexEdit();
    state.dialog = dialog;
    state.areaId = areaId;
    auto* area = qobject_cast<SendByteArea*>(Control(areaId));
    ZeroMarkList* marks = ZeroMarksOf(areaId);
    if (!area || !marks)
        return;
    // Picks the overload that works on the area itself.
    SetHexEditing(*area, *marks, on);
}

void ShapeCaret(QWidget*, int areaId) {
    if (auto* area = qobject_cast<SendByteArea*>(Control(areaId)))
        ShapeCaret(*area);
}

void RegisterHexEditCommands() {
    RegisterCommand(1065,
                    [](int, int) { SetHexEditing(MainDialog(), 1006, IsControlChecked(1065)); });
    RegisterCommand(1052,
                    [](int, int) { SetHexEditing(MainDialog(), 1019, IsControlChecked(1052)); });
    // However "发送文件" changes (the user, the file path's own steps), the area's "16进制"
    // box follows it.
    RegisterStartStep([] {
        for (const std::pair<int, int>& boxes : {std::pair{1138, 1065}, std::pair{1041, 1052}}) {
            auto* fileBox = qobject_cast<QAbstractButton*>(Control(boxes.first));
            if (!fileBox)
                continue;
            const int hexBox = boxes.second;
            // Sets the initial state, since toggled reports later changes only. It also fires for
            // setChecked(), which clicked would miss.
            EnableControl(hexBox, !fileBox->isChecked());
            QObject::connect(fileBox, &QAbstractButton::toggled, fileBox,
                             [hexBox](bool ticked) { EnableControl(hexBox, !ticked); });
        }
    });
}

} // namespace linkterm
