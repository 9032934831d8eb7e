#pragma once
// The dialogs' face "宋体" at a point size, and the dialog units it gives a template. Where
// that face is not installed (Linux), the family is mapped to the Chinese serif faces that are,
// so Chinese text never shows as boxes.

#include <QFont>
#include <QSize>

namespace linkterm {

QFont DialogFont(int pointSize);

// The dialog base units of a font, as a dialog template measures them: the average width of the
// Latin letters and the height of a line. A template unit is a quarter of the first and an
// eighth of the second.
QSize DialogBaseUnits(const QFont& font);
// A size in template units as pixels of a dialog in that font.
QSize TemplateUnitsToPixels(const QFont& font, int widthUnits, int heightUnits);

} // namespace linkterm
