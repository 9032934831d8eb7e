/*
 * Converts between typed decimal text and scaled whole numbers without floating point.
 * ScaledWholeNumber walks the entry once, from sign to integer digits to fraction, collecting the
 * kept digits in a 64-bit magnitude and remembering just enough of the dropped ones to round. Sign
 * and 32-bit range are applied last. TenthsText goes the other way for values counted in tenths.
 */
#include "thermocfg/module/entry_numbers.h"

#include <limits>

namespace thermocfg {

namespace {

// Far above every 32-bit value, far below the 64-bit limit: digits beyond it cannot be in range.
constexpr std::int64_t kTooLarge = std::int64_t{1} << 40;

// Accepts ASCII digits only, because the callers get a digit's value by subtracting '0'.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<std::int32_t> ScaledWholeNumber(const QString& text, int decimals,
                                              const QLocale& locale) {
    // At most three decimals keep the magnitude near 2^40 * 1000, well inside 64 bits.
    if (decimals < 0 || decimals > 3)
        return std::nullopt;
    const QString entry = text.trimmed();
    const QString separator = locale.decimalPoint();
    qsizetype pos = 0;

    bool negative = false;
    if (entry.startsWith(QLatin1Char('-')) || entry.startsWith(locale.negativeSign())) {
        negative = true;
        pos = entry.startsWith(QLatin1Char('-')) ? 1 : locale.negativeSign().size();
    } else if (entry.startsWith(QLatin1Char('+')) || entry.startsWith(locale.positiveSign())) {
        pos = entry.startsWith(QLatin1Char('+')) ? 1 : locale.positiveSign().size();
    }

    std::int64_t magnitude = 0; // the integer digits and the first `decimals` fraction digits
    int digits = 0;
    for (; pos < entry.size() && IsDigit(entry[pos]); ++pos, ++digits) {
        magnitude = magnitude * 10 + (entry[pos].unicode() - '0');
        // Tested after each digit, so a very long entry is refused before the multiplication can
        // overflow.
        if (magnitude > kTooLarge)
            return std::nullopt;
    }

    int fractionDigits = 0;
    int firstDropped = 0;     // the first digit beyond the kept ones
    bool restNonZero = false; // any non-zero digit after that one
    if (!separator.isEmpty() && entry.mid(pos).startsWith(separator)) {
        pos += separator.size();
        for (; pos < entry.size() && IsDigit(entry[pos]); ++pos, ++digits, ++fractionDigits) {
            const int digit = entry[pos].unicode() - '0';
            // With one decimal, "12.345" leaves magnitude 123, firstDropped 4 and restNonZero
            // true, which rounds to 123.
            if (fractionDigits < decimals)
                magnitude = magnitude * 10 + digit;
            else if (fractionDigits == decimals)
                firstDropped = digit;
            else if (digit != 0)
                restNonZero = true;
        }
    }
    // Refuses a lone sign or separator and leftover characters, as in "1e3"; ".5" and "5." pass
    // where the separator is a point.
    if (digits == 0 || pos != entry.size())
        return std::nullopt;
    for (; fractionDigits < decimals; ++fractionDigits)
        magnitude *= 10;

    // With one decimal, "0.25" stays 2, "0.35" becomes 4, and "0.251" becomes 3 because it lies
    // above the half.
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || magnitude % 2 != 0)))
        ++magnitude;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString TenthsText(std::int32_t tenths, const QLocale& locale) {
    // Widened before negation, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t magnitude = tenths < 0 ? -std::int64_t{tenths} : tenths;
    // The sign is written separately because -5 / 10 is 0 and would lose it.
    QString text = tenths < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        text += locale.decimalPoint() + QString::number(magnitude % 10);
    return text;
}

} // namespace thermocfg
