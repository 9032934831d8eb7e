#pragma once
// CRC-16/MODBUS (polynomial 0xA001 reflected, initial value 0xFFFF). On the wire the low
// order byte of the CRC comes first.

#include <cstdint>
#include <vector>

namespace tq4802sim {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t n);
// Appends the CRC of bytes, low byte first.
Bytes withCrc(Bytes bytes);
// True when the last two bytes are the CRC of the rest (and there are at least 4 bytes).
bool crcIsRight(const Bytes& frame);

} // namespace tq4802sim
