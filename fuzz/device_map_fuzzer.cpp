// The serial device map's file parser on arbitrary file content: no crash, no sanitizer
// report; the lines a rewrite puts back are the file as it was, byte for byte; every line that
// is taken names a COM number from 1 to 255 and an absolute path or a network address without
// surrounding white space, and the line the tools write for that entry reads back as the same
// entry.

#include "fuzz/require.h"
#include "platform/network_port_address.h"
#include "platform/serial_device_map.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> lines = platform::serialDeviceMapLines(text);

    QByteArray whole = text;
    if (whole.endsWith('\n'))
        whole.chop(1);
    Require(lines.join('\n') == whole);

    for (const QByteArray& line : lines) {
        const auto entry = platform::parseSerialDeviceMapLine(QString::fromUtf8(line));
        if (!entry)
            continue;
        Require(entry->comNumber >= 1 && entry->comNumber <= platform::kMaxComNumber);
        Require(entry->path.startsWith(QLatin1Char('/')) ||
                platform::isNetworkPortAddress(entry->path));
        Require(entry->path == entry->path.trimmed());
        const auto again = platform::parseSerialDeviceMapLine(
            QStringLiteral("COM%1=%2").arg(entry->comNumber).arg(entry->path));
        Require(again && again->comNumber == entry->comNumber && again->path == entry->path);
    }
    return 0;
}
