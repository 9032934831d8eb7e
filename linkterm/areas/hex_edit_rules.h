#pragma once
// The arithmetic of the send areas' hexadecimal editor. Hexadecimal text is laid out as pairs of
// digits, each followed by one space; for a position s, s mod 3 = 0 is a pair's first digit (a
// caret there stands at the pair's start), 1 its second digit (a caret there stands between the
// digits), 2 the separator.

#include <QChar>
#include <QtGlobal>

namespace linkterm {

struct ByteRange {
    qsizetype from = 0;
    qsizetype to = 0;
    bool operator==(const ByteRange&) const = default;
};

// 0-9, A-F, a-f.
bool IsHexDigitChar(QChar c);

// What a Backspace or a Delete removes in hexadecimal mode, with the selection [s, e) and the
// text length n before the key; the caret ends at from. Without a selection this removes a
// whole pair with its separator: Backspace the pair before the caret (the pair the caret is in,
// when it stands between the digits), Delete the pair at or under the caret. At the end of the
// text Backspace takes three characters, so a lone digit goes with the separator and the digit
// before it. A selection goes widened to whole pairs.
enum class HexDeleteKey { Backspace, Delete };
ByteRange HexDeletion(HexDeleteKey key, qsizetype s, qsizetype e, qsizetype n);

// A selection [s, e) widened to whole pairs, when either end lies inside a pair: from the start
// of the pair at s to the end of the pair at e (e itself when it is a pair's start), at most n.
ByteRange WidenToPairs(qsizetype s, qsizetype e, qsizetype n);

} // namespace linkterm
