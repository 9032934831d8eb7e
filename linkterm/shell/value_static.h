#pragma once
// Statics that show a value (the byte counters, the status texts, the adapter line) keep what
// they are for as their accessible name, so a screen reader says which value it reads; their
// text is the accessible description, and every change of it is announced to assistive
// technologies.

#include <QString>

class QLabel;

namespace linkterm {

void MarkValueStatic(QLabel* label);
bool IsValueStatic(const QLabel* label);
// Sets the text; a value static also takes it as its description and announces the change.
void SetStaticText(QLabel* label, const QString& text);

} // namespace linkterm
