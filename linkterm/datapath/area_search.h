#pragma once
// Finding text or bytes in what a receive area holds. In text display the query is text, found
// as its bytes in the area's encoding; in hexadecimal display it is pairs ("01 03", "0103" or
// "1 3"), found as those pairs of the area's hexadecimal text, at a pair's start.

#include "linkterm/datapath/text_encoding.h"

#include <QByteArray>
#include <QString>

namespace linkterm {

// What to look for in the area's bytes; empty when the query finds nothing (no text, or not
// hexadecimal pairs in hexadecimal display).
QByteArray SearchNeedle(const QString& query, bool hex, TextEncoding encoding);

// The first match at or after from (forward) or the last one that starts before from
// (backward); wraps around the end. -1 when there is none. hex: matches start at a pair.
qsizetype FindInArea(const QByteArray& bytes, const QByteArray& needle, qsizetype from,
                     bool forward, bool hex);

} // namespace linkterm
