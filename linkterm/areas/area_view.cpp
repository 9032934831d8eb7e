/*
 * Gives the text areas their common fixed-pitch look, measures the cell their glyphs are laid out
 * in, and cuts clamped ranges out of shown text.
 */
#include "linkterm/areas/area_view.h"

#include <QAbstractScrollArea>
#include <QFontDatabase>

#include <algorithm>

namespace linkterm {

AreaCell SetUpAreaView(QAbstractScrollArea* area) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    area->setFont(font);
    const QFontMetrics fm(font);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFocusPolicy(Qt::StrongFocus);
    area->viewport()->setAutoFillBackground(true);
    area->viewport()->setBackgroundRole(QPalette::Base);
    // Never below 1, since ByteArea divides by both sizes.
    return {std::max(1, fm.horizontalAdvance(QLatin1Char('0'))), std::max(1, fm.height())};
}

QString ShownTextRange(const QString& shown, int start, int end) {
    // start goes first because end is clamped against it: in five units, (7, 9) becomes (5, 5) and
    // a reversed (3, 1) becomes (3, 3).
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
}

} // namespace linkterm
