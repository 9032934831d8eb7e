/*
 * Computes, from positions alone and without touching the text, which characters an edit of the
 * hexadecimal editor covers; HexDeletion widens a selection through WidenToPairs and otherwise
 * works from the caret.
 */
#include "linkterm/areas/hex_edit_rules.h"

#include <algorithm>

namespace linkterm {

bool IsHexDigitChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// With s = 4, e = 7 and n = 9 the range becomes [3, 9).
ByteRange WidenToPairs(qsizetype s, qsizetype e, qsizetype n) {
    if (s % 3 == 0 && e % 3 == 0)
        return {s, std::min(e, n)};
    const qsizetype from = s - s % 3;
    const qsizetype to = e % 3 == 0 ? e : e - e % 3 + 3;
    return {from, std::min(to, n)};
}

ByteRange HexDeletion(HexDeleteKey key, qsizetype s, qsizetype e, qsizetype n) {
    if (e > s)
        return WidenToPairs(s, e, n);
    // Each case moves the caret first (c) and removes up to three characters from there.
    auto before = [](qsizetype c, qsizetype count) {
        c = std::max<qsizetype>(c, 0);
        return ByteRange{std::max<qsizetype>(c - count, 0), c};
    };
    auto after = [n](qsizetype c, qsizetype count) {
        c = std::max<qsizetype>(c, 0);
        return ByteRange{c, std::min(c + count, n)};
    };
    const qsizetype rest = n - s;
    if (key == HexDeleteKey::Backspace) {
        if (s == 0)
            return {0, 0};
        if (rest == 1)
            return before(n, 2);
        if (rest == 0 || rest == 2)
            return before(n, 3);
        if (s % 3 == 1)
            return before(s + 2, 3);
        return before(s, 3);
    }
    // Close to the end the caret first steps back to its pair's start: with n = 6, s = 5 leaves
    // rest 1 and c = 3, so [3, 6) goes.
    qsizetype c = s;
    if (rest == 1)
        c = s - 2;
    else if (rest == 2)
        c = s - 1;
    c = std::max<qsizetype>(c, 0);
    if (c % 3 == 1)
        --c;
    return after(c, 3);
}

} // namespace linkterm
