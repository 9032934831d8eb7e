#include "linkterm/datapath/hex_text.h"

#include <algorithm>

namespace linkterm {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void appendPair(QByteArray& out, unsigned char b) {
    out.append(kDigits[b >> 4]);
    out.append(kDigits[b & 0x0F]);
    out.append(' ');
}

} // namespace

int HexDigitValue(char c) {
    return hexValue(c);
}

void AppendHexPairs(QByteArray& out, const char* bytes, qsizetype count) {
    out.reserve(out.size() + 3 * count);
    for (qsizetype i = 0; i < count; ++i)
        appendPair(out, static_cast<unsigned char>(bytes[i]));
}

void FormatHexBatches(const char* bytes, qsizetype count, const BatchSink& sink,
                      const ZeroMarkList* marks, std::uint32_t base) {
    // The batch is written through its pointer: appending three characters a byte one by one
    // costs several times the formatting itself, and a hexadecimal capture runs at line speed.
    QByteArray batch(kHexBatchThreshold + 4, Qt::Uninitialized);
    char* out = batch.data();
    qsizetype used = 0;
    // Walk the marks alongside the bytes instead of searching for every byte.
    auto mark = marks ? std::lower_bound(marks->positions().begin(), marks->positions().end(), base)
                      : std::vector<std::uint32_t>::const_iterator{};
    const auto markEnd = marks ? marks->positions().end() : mark;
    const auto flush = [&] {
        batch.resize(used);
        sink(batch);
        batch.resize(kHexBatchThreshold + 4);
        out = batch.data();
        used = 0;
    };
    for (qsizetype i = 0; i < count; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (marks && mark != markEnd && *mark == base + static_cast<std::uint32_t>(i)) {
            if (b == 0x07)
                b = 0x00;
            ++mark;
        }
        out[used] = kDigits[b >> 4];
        out[used + 1] = kDigits[b & 0x0F];
        out[used + 2] = ' ';
        used += 3;
        if (used >= kHexBatchThreshold)
            flush();
    }
    if (used > 0)
        flush();
}

void HexTextToBytes(const QByteArray& hexText, ZeroMarkList& marks, const BatchSink& sink) {
    QByteArray batch;
    batch.reserve(kTextBatchSize);
    std::uint32_t offset = 0;
    const qsizetype n = hexText.size();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && hexText[p] == ' ')
            ++p;
        if (p == n)
            break;
        const qsizetype tokenEnd = std::min(n, [&] {
            const qsizetype s = hexText.indexOf(' ', p);
            return s < 0 ? n : s;
        }());
        qsizetype q = p;
        while (q < tokenEnd && isWhite(hexText[q]))
            ++q;
        int value = 0;
        for (int digits = 0; digits < 2 && q < tokenEnd; ++digits, ++q) {
            const int v = hexValue(hexText[q]);
            if (v < 0)
                break;
            value = value * 16 + v;
        }
        if (value == 0) {
            AppendZeroMark(marks, offset);
            value = 0x07;
        }
        batch.append(static_cast<char>(value));
        ++offset;
        if (batch.size() >= kTextBatchSize) {
            sink(batch);
            batch.clear();
        }
        p = tokenEnd;
    }
    if (!batch.isEmpty())
        sink(batch);
}

QByteArray ParseHexText(const QByteArray& text) {
    QByteArray out;
    const qsizetype n = text.size();
    unsigned acc = 0;
    int k = 0;
    qsizetype p = 0;
    while (p < n) {
        if (text[p] == ' ' && k == 0) {
            ++p;
            continue;
        }
        const int v = hexValue(text[p]);
        acc = (acc * 16 + static_cast<unsigned>(std::max(v, 0))) & 0xFF;
        ++k;
        ++p;
        const bool nextIsSpace = p < n && text[p] == ' ';
        if (k == 2 || nextIsSpace || p == n) {
            // The rest of a longer word is dropped up to the next space.
            while (p < n && text[p] != ' ')
                ++p;
            out.append(static_cast<char>(acc));
            acc = 0;
            k = 0;
        }
    }
    return out;
}

void ConvertArea(AreaText& area, ZeroMarkList& marks, AreaDirection direction) {
    const QByteArray text = area.bytes();
    const std::vector<AreaText::LineMark> lineMarks =
        area.lineMarks(direction == AreaDirection::ToText);
    const bool droppedOlder = area.droppedOlder();
    area.clear();
    area.setDroppedOlder(droppedOlder); // the same data, so the note of what went before stays
    area.setHexLayout(direction == AreaDirection::ToHex);
    if (direction == AreaDirection::ToHex) {
        area.setTextLimit(kHexTextLimit);
        FormatHexBatches(
            text.constData(), text.size(), [&](const QByteArray& batch) { area.append(batch); },
            &marks, 0);
        area.restoreLineMarks(lineMarks, true);
        return;
    }
    ClearZeroMarks(marks);
    area.setTextLimit(kPlainTextLimit);
    HexTextToBytes(text, marks, [&](const QByteArray& batch) { area.append(batch); });
    area.restoreLineMarks(lineMarks, false);
}

} // namespace linkterm
