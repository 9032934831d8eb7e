/*
 * Builds the dialogs' font, with fallback faces for systems that lack it, and turns template units
 * into pixels from that font's metrics.
 */
#include "linkterm/shell/dialog_font.h"

#include <QFontMetrics>
#include <QStringList>

namespace linkterm {

namespace {

void mapDialogFamily() {
    static const bool done = [] {
        const QStringList faces = {"SimSun", "AR PL UMing CN", "Noto Serif CJK SC",
                                   "Noto Sans CJK SC", "Droid Sans Fallback"};
        QFont::insertSubstitutions(QStringLiteral("宋体"), faces);
        // mid(1) leaves out "SimSun", so the family is not listed as its own substitute.
        QFont::insertSubstitutions(QStringLiteral("SimSun"), faces.mid(1));
        return true;
    }();
    (void)done;
}

} // namespace

QFont DialogFont(int pointSize) {
    mapDialogFamily();
    QFont font(QStringLiteral("宋体"), pointSize);
    font.setStyleHint(QFont::Serif);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages 52 letters with rounding: an advance of 400 gives 400 / 26 = 15, then (15 + 1) / 2
    // = 8.
    return {(letters / 26 + 1) / 2, fm.height()};
}

QSize TemplateUnitsToPixels(const QFont& font, int widthUnits, int heightUnits) {
    const QSize base = DialogBaseUnits(font);
    // Rounded to the nearest pixel, as a template's units are turned into pixels.
    return {(widthUnits * base.width() + 2) / 4, (heightUnits * base.height() + 4) / 8};
}

} // namespace linkterm
