#pragma once
// The fields of watch --csv: a column holds numbers of one form, so that a spreadsheet or a
// script reads every line alike.

#include <QString>

#include <cstdint>

namespace tq4802ctl {

// A register word of tenths (signed) with exactly one decimal and a point: 230 gives "23.0",
// -5 gives "-0.5". (The window and the plain output drop a ".0"; a column must not.)
QString CsvTenths(std::uint16_t word);

} // namespace tq4802ctl
