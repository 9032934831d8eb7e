#pragma once
// The one place where the dialog's four text areas are made (receive areas 1011 and 1018,
// send areas 1006 and 1019), so the widget behind them can be exchanged in one spot.
// GetControlText / SetControlText reach an area through its Qt "plainText" or user property.

class QWidget;

namespace linkterm {

QWidget* CreateTextArea(QWidget* parent, int id, bool readOnly);

} // namespace linkterm
