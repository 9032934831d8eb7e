#include "linkterm/datapath/receive_display.h"

#include "linkterm/datapath/area_trim.h"
#include "linkterm/datapath/hex_text.h"

#include <algorithm>

namespace linkterm {

namespace {

void dropOldest(AreaText& area, ZeroMarkList& marks, bool hex, qsizetype cut) {
    if (cut <= 0)
        return;
    area.dropFront(cut);
    if (!hex) // in hexadecimal the list is not in use; the conversion to text rebuilds it
        DropZeroMarksBefore(marks, static_cast<std::uint32_t>(cut));
}

// Makes room for count received bytes that show as perByte characters each. Returns how many
// leading bytes of the chunk are not shown at all (the chunk alone is more than the area keeps).
qsizetype makeRoom(AreaText& area, ZeroMarkList& marks, bool hex, const char* bytes,
                   qsizetype count) {
    const qsizetype perByte = hex ? 3 : 1;
    const qsizetype limit = area.textLimit();
    const qsizetype start = area.length();
    if (start + count * perByte <= limit)
        return 0;
    const qsizetype excess = start + count * perByte - (limit - TrimSlackOf(limit));
    if (excess < start) {
        const CharacterStartFn atCharacter = [&area](qsizetype o) {
            return area.characterStartAtOrAfter(o);
        };
        dropOldest(area, marks, hex,
                   std::min(start, TrimCut(area.bytes(), excess, hex,
                                           hex ? CharacterStartFn() : atCharacter)));
        return 0;
    }
    dropOldest(area, marks, hex, start);
    area.setDroppedOlder(true);
    // Whole received lines go in both modes; in hexadecimal a byte is three characters.
    const qsizetype intoChunk = hex ? (excess - start + 2) / 3 : excess - start;
    const QByteArray chunk = QByteArray::fromRawData(bytes, count);
    const TextEncoding encoding = hex ? TextEncoding::Utf8 : area.textEncoding();
    return TrimCut(chunk, intoChunk, false, [&chunk, encoding](qsizetype o) {
        return GlyphStartAtOrAfter(chunk, 0, o, encoding);
    });
}

} // namespace

qsizetype ReceivedBytesKept(const AreaText& area, bool hex) {
    const qsizetype limit = area.textLimit();
    return (limit - TrimSlackOf(limit)) / (hex ? 3 : 1);
}

void DropAllShown(AreaText& area, ZeroMarkList& marks) {
    area.clear();
    ClearZeroMarks(marks);
    area.setDroppedOlder(true);
}

void ShowReceivedIn(AreaText& area, ZeroMarkList& marks, bool hex, const char* bytes,
                    qsizetype count) {
    if (count <= 0)
        return;
    if (!hex && area.length() == 0)
        ClearZeroMarks(marks);
    const qsizetype skip = makeRoom(area, marks, hex, bytes, count);
    bytes += skip;
    count -= skip;
    if (hex) {
        FormatHexBatches(bytes, count, [&](const QByteArray& batch) { area.append(batch); });
        return;
    }
    const qsizetype start = area.length();
    const qsizetype fits = std::min(count, area.textLimit() - start);
    if (fits <= 0)
        return;
    QByteArray text(bytes, fits);
    for (qsizetype i = 0; i < fits; ++i) {
        if (text[i] == '\0') {
            AppendZeroMark(marks, static_cast<std::uint32_t>(start + i));
            text[i] = '\x07';
        }
    }
    area.append(text);
}

} // namespace linkterm
