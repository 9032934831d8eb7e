#pragma once
// The windows' face, 宋体 (SimSun). On Linux the same serif Chinese face comes from AR PL UMing
// or Noto Serif CJK; the list falls through to whichever is installed.

#include <QFont>
#include <QStringList>

namespace thermocfg {

inline QFont SongFont(double pointSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace thermocfg
