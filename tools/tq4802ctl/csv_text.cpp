/*
 * Splits the word into sign and magnitude before dividing, so that -5 keeps its minus although -5
 * / 10 is 0.
 */
#include "tools/tq4802ctl/csv_text.h"

#include <cstdlib>

namespace tq4802ctl {

QString CsvTenths(std::uint16_t word) {
    const int tenths = static_cast<std::int16_t>(word);
    const int magnitude = std::abs(tenths);
    return QStringLiteral("%1%2.%3")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10)
        .arg(magnitude % 10);
}

} // namespace tq4802ctl
