#pragma once
// Hexadecimal text of the terminal: every byte as two upper-case digits and a space ("%02X "),
// no line breaks; the conversions of an area between text and hexadecimal; the send parser.

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/zero_marks.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace linkterm {

// A hexadecimal batch goes to the area once its write position reaches this (after 1366
// bytes, 4098 characters); text batches of a conversion hold this many bytes.
inline constexpr qsizetype kHexBatchThreshold = 4096;
inline constexpr qsizetype kTextBatchSize = 4096;

using BatchSink = std::function<void(const QByteArray& batch)>;

// Appends "%02X " for each byte to out.
void AppendHexPairs(QByteArray& out, const char* bytes, qsizetype count);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// Formats count bytes as hexadecimal text and hands it to sink in batches of at most 4098
// characters. With marks, a 0x07 at a marked position (base + index) prints as 00.
void FormatHexBatches(const char* bytes, qsizetype count, const BatchSink& sink,
                      const ZeroMarkList* marks = nullptr, std::uint32_t base = 0);

// Hexadecimal text back to bytes, as the conversion to text reads it: tokens between spaces,
// each the value of its first one or two hexadecimal digits after leading white space (0 when
// it does not begin so). Zero bytes become 0x07 and their offsets are appended to marks. The
// result goes to sink in batches of 4096 bytes.
void HexTextToBytes(const QByteArray& hexText, ZeroMarkList& marks, const BatchSink& sink);

// The send parser: the bytes that hexadecimal text typed into a send area stands for.
QByteArray ParseHexText(const QByteArray& text);

// Turns an area's whole text to hexadecimal (limit 3145728) or back to text (limit 1048576),
// keeping every byte: marked 0x07 characters stand for zero bytes in both directions.
enum class AreaDirection { ToHex, ToText };
void ConvertArea(AreaText& area, ZeroMarkList& marks, AreaDirection direction);

} // namespace linkterm
