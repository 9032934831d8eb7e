// The send parser of the terminal on arbitrary text: no crash, no sanitizer report, never more
// bytes than characters, and the hexadecimal layout of whatever it gives parses back to the
// same bytes.

#include "fuzz/require.h"
#include "linkterm/datapath/hex_text.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray bytes = linkterm::ParseHexText(text);
    Require(bytes.size() <= text.size());

    QByteArray layout;
    linkterm::AppendHexPairs(layout, bytes.constData(), bytes.size());
    Require(layout.size() == bytes.size() * 3);
    Require(linkterm::ParseHexText(layout) == bytes);
    return 0;
}
