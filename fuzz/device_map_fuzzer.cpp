// The serial device map's file parser on arbitrary file content: no crash, no sanitizer
// report; the lines a rewrite puts back are the file as it was; every line that is taken names
// a COM number from 1 to 255 and an absolute path without surrounding white space, and the
// line the tools write for that entry reads back as the same entry.

#include "fuzz/require.h"
#include "platform/serial_device_map.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = platform::serialDeviceMapLines(text);

    QString decoded = QString::fromUtf8(text);
    if (decoded.endsWith(QLatin1Char('\n')))
        decoded.chop(1);
    Require(lines.join(QLatin1Char('\n')) == decoded);

    for (const QString& line : lines) {
        const auto entry = platform::parseSerialDeviceMapLine(line);
        if (!entry)
            continue;
        Require(entry->comNumber >= 1 && entry->comNumber <= platform::kMaxComNumber);
        Require(entry->path.startsWith(QLatin1Char('/')));
        Require(entry->path == entry->path.trimmed());
        const auto again = platform::parseSerialDeviceMapLine(
            QStringLiteral("COM%1=%2").arg(entry->comNumber).arg(entry->path));
        Require(again && again->comNumber == entry->comNumber && again->path == entry->path);
    }
    return 0;
}
