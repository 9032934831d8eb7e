#pragma once
// What a channel adds to the bytes of each send, chosen in "工具" > "附加校验" and "工具" > "新行":
// a check over the data (none, the Modbus CRC-16, an 8-bit sum or an 8-bit XOR) and where the
// "发送新行" line break goes (CR LF before the text, the starting choice, or CR LF, LF or CR
// after it). Pure functions and the per-channel choice; the choice is read and written on the
// user-interface thread only.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace linkterm {

enum class SendChecksum { None, ModbusCrc16, Sum8, Xor8 };
enum class NewLinePlacement { CrLfBefore, CrLfAfter, LfAfter, CrAfter };

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
std::uint16_t ModbusCrc16(const QByteArray& data);

// The check bytes appended to data: the CRC low byte first, as Modbus-RTU puts it on the line;
// one byte for the sum (modulo 256) and the XOR; nothing for None or for empty data.
QByteArray ChecksumBytes(SendChecksum checksum, const QByteArray& data);

// The line break that goes after the text (empty for CrLfBefore, which goes before it).
QByteArray NewLineAfter(NewLinePlacement placement);

struct SendFraming {
    SendChecksum checksum = SendChecksum::None;
    NewLinePlacement newLine = NewLinePlacement::CrLfBefore;
};

// The choice of the channel whose send area is areaId (1006 serial, 1019 network); any other
// number gets a choice of its own that nothing reads.
SendFraming& SendFramingOf(int areaId);

// The bytes that go out after the data, in the same piece as its last bytes: the check, then
// the line break after the text when "发送新行" is ticked. Empty data gets nothing: an empty send
// sends nothing whatever is chosen.
QByteArray SendTail(const SendFraming& framing, const QByteArray& data, bool newLineBox);

// The names kept in the settings file, and back (nullopt for a name that is not one of them).
QString checksumName(SendChecksum checksum);
std::optional<SendChecksum> checksumFromName(const QString& name);
QString newLineName(NewLinePlacement placement);
std::optional<NewLinePlacement> newLineFromName(const QString& name);

} // namespace linkterm
