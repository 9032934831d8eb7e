#pragma once
// Check boxes and radio buttons of the main dialog as assistive technologies operate them. Their
// action ("Toggle") clicks the box, as a mouse click or the space bar does, so the dispatch hears
// of the change exactly once; a state the program sets reaches no handler.

class QAbstractButton;

namespace linkterm {

// Marks a box of the dialog; its accessible interface is the clicking one from then on.
void MakeBoxClickable(QAbstractButton* box);

} // namespace linkterm
