#pragma once
// The module's holding registers as the configuration tool uses them. Every register is 16 bits,
// high byte first on the wire; registers "per channel" are the base plus the channel index n
// (0..3 for CH1..CH4).

#include <cstdint>

namespace thermocfg::regs {

inline constexpr int kChannelCount = 4;

// Modbus function codes the tool sends.
inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kWriteSingleRegister = 0x06;
inline constexpr std::uint8_t kWriteMultipleRegisters = 0x10;

inline constexpr std::uint16_t kDigitalInputs = 0x0004;     // bits 0..3 = inputs 1..4
inline constexpr std::uint16_t kStationAddress = 0x001E;    // the module's own station
inline constexpr std::uint16_t kBaudCode = 0x001F;          // index of the list bt
inline constexpr std::uint16_t kModuleTemperature = 0x0020; // signed tenths
inline constexpr std::uint16_t kRandomId = 0x0021;          // unsigned, repeats
inline constexpr std::uint16_t kStopBitCode = 0x0022;       // 0 = 1.0, 1 = 1.5, 2 = 2.0
inline constexpr std::uint16_t kParityCode = 0x0023;        // 0 none, 1 odd, 2 even
inline constexpr std::uint16_t kRestart = 0x0025;           // restart guard value
inline constexpr std::uint16_t kResetComm = 0x0109;         // reset guard value, echoed

// Per channel: base + n.
inline constexpr std::uint16_t kLiveTemperatureBase = 0x0028; // signed tenths
inline constexpr std::uint16_t kSensorTypeBase = 0x00DC;      // type code in the low byte
inline constexpr std::uint16_t kZeroOffsetBase = 0x01F4;      // signed tenths
inline constexpr std::uint16_t kChannelEnableBase = 0x0258;   // 0 off, 1 on
inline constexpr std::uint16_t kBValueBase = 0x05F0;
inline constexpr std::uint16_t kKValueBase = 0x0604;
inline constexpr std::uint16_t kResistanceBase = 0x0668; // unsigned, no scaling

// A live or module temperature of this value (0xF800) means the measurement failed.
inline constexpr std::int16_t kErrorMark = -2048;

} // namespace thermocfg::regs
