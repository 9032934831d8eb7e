#pragma once
// MainDialogProc: the single entry for user actions. Every button, box, list notification and
// menu item arrives as (control number, notification code) and goes to the handler registered
// for that number; numbers without a handler do nothing.

#include <functional>

namespace linkterm {

// Notification codes.
inline constexpr int kBnClicked = 0;    // button, check box, radio button, menu item
inline constexpr int kCbnSelChange = 1; // drop-down list selection changed
inline constexpr int kEnChange = 0x300; // edit text changed

using CommandHandler = std::function<void(int id, int code)>;

// One handler per number; a later registration replaces an earlier one.
void RegisterCommand(int id, CommandHandler handler);
void MainDialogProc(int id, int code);

// Steps run, in registration order, when the user confirms the exit (close port, close socket,
// stop senders, ...), before the dialog ends.
void RegisterCloseStep(std::function<void()> step);
void RunCloseSteps();

// Steps run, in registration order, when the main dialog starts (after its controls exist, before
// the first layout): the serial side, then the network side fill and preset their controls.
void RegisterStartStep(std::function<void()> step);
void RunStartSteps();

// Forgets every handler and step (tests that build the table again).
void ClearDispatch();

} // namespace linkterm
