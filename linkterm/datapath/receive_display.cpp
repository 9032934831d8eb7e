#include "linkterm/datapath/receive_display.h"

#include "linkterm/datapath/hex_text.h"

#include <algorithm>

namespace linkterm {

void ShowReceivedIn(AreaText& area, ZeroMarkList& marks, bool hex, const char* bytes,
                    qsizetype count) {
    if (count <= 0)
        return;
    if (hex) {
        FormatHexBatches(bytes, count, [&](const QByteArray& batch) { area.append(batch); });
        return;
    }
    const qsizetype start = area.length();
    if (start == 0)
        ClearZeroMarks(marks);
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
