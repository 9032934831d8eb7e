#pragma once
// The main dialog 101: built from the control table with its menu 105 and icon 118; its start
// runs the registered start steps, measures the scale and lays the controls out; every resize
// lays them out again; Esc, the close box and "退出" go through the exit confirmation.

#include "linkterm/shell/dialog_layout.h"

#include <memory>

class QDialog;
class QWidget;

namespace linkterm {

inline constexpr int kMainDialog = 101;
inline constexpr int kMainMenu = 105;
inline constexpr int kExitMenuItem = 8;
inline constexpr int kEscOrCloseBox = 2;
inline constexpr int kAboutMenuItem = 40006;
inline constexpr int kPingMenuItem = 40008;
// "工具" > "文字编码": the text encoding of both channels' areas.
inline constexpr int kUtf8MenuItem = 40011;
inline constexpr int kGb18030MenuItem = 40012;

// Builds the dialog at its template size, centred on the screen, and runs its start (start
// steps, MeasureDialogScale, LayoutDialog). Not shown yet. It becomes MainDialog().
std::unique_ptr<QDialog> CreateMainDialog();

// The program's dialog: builds it, runs it modally until it ends, returns 0.
int RunMainDialog();

// Measures ScaleX and ScaleY from the client area of the freshly created dialog.
void MeasureDialogScale(QWidget* dialog);
DialogScale CurrentDialogScale();
// Places every control for the dialog's current client area.
void LayoutDialog(QWidget* dialog);
// The part of the dialog below its menu, in which the controls lie.
QWidget* ClientArea(QWidget* dialog);

// Asks "确定要退出吗？"; on Yes runs the close steps and ends the dialog with 2.
void ConfirmExit();

} // namespace linkterm
