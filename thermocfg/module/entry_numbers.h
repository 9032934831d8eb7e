#pragma once
// Numbers typed into the main window's entries, and the tenths text that the window shows.
// Entries are decimal text in the user's locale (its decimal separator; no group separators,
// no exponents); a whole number is the value rounded to the nearest whole number, an exact half
// going to the even neighbour (2.5 gives 2, 3.5 gives 4). The rounding works on the decimal
// digits themselves, so no binary fraction can tip a half either way.

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace thermocfg {

// The entry's value times 10^decimals (decimals 0..3), rounded half to even. nullopt when the
// text is empty, not a decimal number, or the result lies outside the signed 32-bit range.
std::optional<std::int32_t> ScaledWholeNumber(const QString& text, int decimals,
                                              const QLocale& locale);

// The whole number of an entry: ScaledWholeNumber with no decimals.
inline std::optional<std::int32_t> WholeNumberOf(const QString& text, const QLocale& locale) {
    return ScaledWholeNumber(text, 0, locale);
}

// A signed number of tenths as decimal text with the locale's separator, the tenths digit
// left out when it is 0: 235 gives "23.5", 230 gives "23", -5 gives "-0.5".
QString TenthsText(std::int32_t tenths, const QLocale& locale);

} // namespace thermocfg
