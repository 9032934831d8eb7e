/*
 * Computes what follows the data of a send, keeps each channel's choice, and maps the choices to
 * stored names. SendTail joins the results of ChecksumBytes and NewLineAfter for one SendFraming,
 * which SendFramingOf hands out by reference for reading and changing. The name functions share
 * two tables, so both directions stay in step.
 */
#include "linkterm/datapath/send_framing.h"

#include <array>
#include <map>
#include <utility>

namespace linkterm {

std::uint16_t ModbusCrc16(const QByteArray& data) {
    std::uint16_t crc = 0xFFFF;
    for (const char c : data) {
        // The cast matters where char is signed: 0x80 would otherwise widen to 0xFF80 and disturb
        // the high byte of the CRC.
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

QByteArray ChecksumBytes(SendChecksum checksum, const QByteArray& data) {
    // Without this, empty data would still yield a check: FF FF for the CRC, or a single 00 for
    // the sum and the XOR.
    if (data.isEmpty())
        return {};
    switch (checksum) {
    case SendChecksum::None:
        return {};
    case SendChecksum::ModbusCrc16: {
        const std::uint16_t crc = ModbusCrc16(data);
        // Low order byte of the CRC first.
        QByteArray out;
        // For the single data byte 01 the CRC is 0x807E, so 7E goes out first, then 80.
        out.append(static_cast<char>(crc & 0xFF));
        out.append(static_cast<char>(crc >> 8));
        return out;
    }
    case SendChecksum::Sum8: {
        std::uint8_t sum = 0;
        // Carries are dropped: F0 and 20 add up to 0x110 and give 10.
        for (const char c : data)
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
        return QByteArray(1, static_cast<char>(sum));
    }
    case SendChecksum::Xor8: {
        std::uint8_t x = 0;
        for (const char c : data)
            x ^= static_cast<std::uint8_t>(c);
        return QByteArray(1, static_cast<char>(x));
    }
    }
    return {};
}

QByteArray NewLineAfter(NewLinePlacement placement) {
    switch (placement) {
    case NewLinePlacement::CrLfBefore:
        return {};
    case NewLinePlacement::CrLfAfter:
        return QByteArrayLiteral("\r\n");
    case NewLinePlacement::LfAfter:
        return QByteArrayLiteral("\n");
    case NewLinePlacement::CrAfter:
        return QByteArrayLiteral("\r");
    }
    return {};
}

SendFraming& SendFramingOf(int areaId) {
    static std::map<int, SendFraming> choices;
    // The first request for a number creates its entry with the default choice. References into a
    // std::map stay valid when other entries are added, so callers may keep them.
    return choices[areaId];
}

QByteArray SendTail(const SendFraming& framing, const QByteArray& data, bool newLineBox) {
    if (data.isEmpty())
        return {};
    // The check is taken over the data alone, and the line break follows it: data 01 with the
    // Modbus CRC and LfAfter gives 7E 80 0A.
    QByteArray tail = ChecksumBytes(framing.checksum, data);
    if (newLineBox)
        tail.append(NewLineAfter(framing.newLine));
    return tail;
}

namespace {

// These names are stored in settings and command files. If one is renamed, LoadCommands reads the
// old name as None and ImportCommands skips its line.
constexpr std::array<std::pair<SendChecksum, const char*>, 4> kChecksumNames{{
    {SendChecksum::None, "None"},
    {SendChecksum::ModbusCrc16, "ModbusCRC16"},
    {SendChecksum::Sum8, "Sum8"},
    {SendChecksum::Xor8, "XOR8"},
}};

constexpr std::array<std::pair<NewLinePlacement, const char*>, 4> kNewLineNames{{
    {NewLinePlacement::CrLfBefore, "CRLFBefore"},
    {NewLinePlacement::CrLfAfter, "CRLFAfter"},
    {NewLinePlacement::LfAfter, "LFAfter"},
    {NewLinePlacement::CrAfter, "CRAfter"},
}};

template <typename T, std::size_t N>
QString nameOf(const std::array<std::pair<T, const char*>, N>& names, T value) {
    for (const auto& [v, name] : names)
        if (v == value)
            return QString::fromLatin1(name);
    // A value without a table entry gives an empty name, so a new enumerator needs a row in its
    // table.
    return {};
}

template <typename T, std::size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, const char*>, N>& names,
                         const QString& name) {
    // The match is exact, including case: "sum8" does not find Sum8.
    for (const auto& [v, n] : names)
        if (name == QLatin1String(n))
            return v;
    return std::nullopt;
}

} // namespace

QString checksumName(SendChecksum checksum) {
    return nameOf(kChecksumNames, checksum);
}
std::optional<SendChecksum> checksumFromName(const QString& name) {
    return valueOf(kChecksumNames, name);
}
QString newLineName(NewLinePlacement placement) {
    return nameOf(kNewLineNames, placement);
}
std::optional<NewLinePlacement> newLineFromName(const QString& name) {
    return valueOf(kNewLineNames, name);
}

} // namespace linkterm
