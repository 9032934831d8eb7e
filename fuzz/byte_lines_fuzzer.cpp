// The display index of a receive area on arbitrary bytes, in both text encodings: appended in
// chunks, switched between encodings and cut at the front anywhere (inside a character too), it
// must give the same rows as an index of the same bytes built in one go, and its rows must tile
// the text in order.

#include "fuzz/require.h"
#include "linkterm/datapath/byte_lines.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

namespace {

linkterm::TextEncoding encodingOf(std::uint8_t bit) {
    return bit ? linkterm::TextEncoding::Gb18030 : linkterm::TextEncoding::Utf8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::uint8_t flags = data[0];
    const qsizetype split = data[1];
    const qsizetype cut = (qsizetype(data[2]) << 8) | data[3];
    const QByteArray text(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));

    linkterm::ByteLines lines;
    lines.setEncoding(encodingOf(flags & 1));
    for (qsizetype at = 0; at < text.size(); at += split + 1)
        lines.append(text.mid(at, split + 1));
    lines.setEncoding(encodingOf(flags & 2));
    if (flags & 4)
        lines.dropFront(cut);
    const linkterm::TextEncoding final = encodingOf(flags & 8);
    lines.setEncoding(final);
    if (flags & 16)
        lines.dropFront(cut / 2);

    linkterm::ByteLines fresh;
    fresh.setEncoding(final);
    fresh.append(lines.bytes());
    for (const int cols : {1, 3, 7, 80}) {
        Require(lines.rowCount(cols) == fresh.rowCount(cols));
        const auto a = lines.rows(0, lines.rowCount(cols), cols);
        const auto b = fresh.rows(0, fresh.rowCount(cols), cols);
        Require(a.size() == b.size());
        qsizetype end = 0;
        for (std::size_t r = 0; r < a.size(); ++r) {
            Require(a[r].begin == b[r].begin && a[r].end == b[r].end);
            Require(a[r].begin >= end && a[r].end >= a[r].begin);
            end = a[r].end;
        }
        Require(end <= lines.size());
    }
    return 0;
}
