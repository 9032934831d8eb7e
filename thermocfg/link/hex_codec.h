#pragma once
// Hex text, bytes and the CRC-16/MODBUS of every frame. Free functions without state: each
// returns a new value and keeps nothing. Failure is a result value (nullopt), never an
// exception.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thermocfg {

using ByteArray = std::vector<std::uint8_t>;

// Request text to bytes: spaces (U+0020 only) at both ends are dropped, the rest is split at
// every Delimiter; an empty token, a non-hex character, a value above 0xFF or no token at all
// fails as a whole.
std::optional<ByteArray> GetByteArrForHexString(std::string_view inHexString,
                                                std::string_view Delimiter = " ");

// Monitor text: two capital digits per byte, single spaces between; empty for no bytes.
std::string GetHEXString(const ByteArray& bData);

// CRC of the first n bytes; low byte into crcL, high byte into crcH. n <= 0 gives FF FF.
void GetCRC(const ByteArray& Data, std::int16_t n, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the first n bytes end in their correct CRC, low byte first; false for n < 3.
bool CheckCRC(const ByteArray& Data, std::int16_t n);

// "300,600,1200" to {300, 600, 1200}; nullopt when an item is not a decimal number.
std::optional<std::vector<std::int32_t>> initArr_Long(std::string_view sArr);

// The signed 16-bit value of high byte a and low byte B, as a float.
void byte_to_Integer(float& Nums, std::uint8_t a, std::uint8_t B);

// The two-digit token of a value: rounded half to even, low eight bits, two capital digits.
std::string TwoDigitToken(double value);

// The request bytes followed by their CRC, low byte first; nullopt when the text fails.
std::optional<ByteArray> SealRequest(std::string_view requestText);

} // namespace thermocfg
