#pragma once
// The simulated TQ4802: answers Modbus-RTU requests (03 read holding registers, 06 write
// single register, 0x10 write multiple registers) as the module does. Pure logic: a request
// frame, the rate the line runs at and the time go in; the answer (if any) comes out.
//
// Rules of the module:
// - A request at another rate than the module's is not understood (on a real line it is noise);
//   a request with a wrong CRC, or for another station, is ignored.
// - Station 0 is the broadcast address: writes are carried out without an answer, reads are
//   answered (with the module's own station in the answer).
// - Writes to the station, baud-rate, stop-bit and parity registers are stored at once and read
//   back at once, but the line keeps its settings until the module restarts.
// - The restart command (register 0x0025 with the restart guard value) answers, then restarts.
// - The reset command (register 0x0109 with the reset guard value), within 2 seconds after a
//   start or restart, echoes the request (even to a broadcast: it is how a module with unknown
//   settings is reached) and then runs at 9600, 8 N 1, station 1 at once. Later it is refused
//   with an illegal data value exception.
// - Exceptions: illegal function (01), illegal data address (02) for a register that is not
//   in the map or not writable, illegal data value (03) for a bad count, length or value.

#include "tools/tq4802-sim/live_values.h"
#include "tools/tq4802-sim/modbus_crc.h"
#include "tools/tq4802-sim/module_config.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tq4802sim {

inline constexpr std::uint32_t kResetWindowMs = 2000;

namespace exception {
inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalDataAddress = 0x02;
inline constexpr std::uint8_t kIllegalDataValue = 0x03;
} // namespace exception

struct ModuleOptions {
    std::array<bool, kChannels> broken{}; // a sensor that reads as broken
    std::uint16_t digitalInputs = 0;      // bits 0..3 = inputs 1..4
    std::uint16_t restartGuard = 0;
    std::uint16_t resetGuard = 0;
    std::uint32_t seed = 1;
};

// Microseconds one character takes on a line: start bit, 8 data bits, parity bit, stop bits.
std::uint32_t characterTimeUs(std::uint32_t rate, std::uint16_t parityCode,
                              std::uint16_t stopBitCode);

// What the master's line setting tells of the line. A pseudo-terminal keeps the rate and the
// stop bits the master set; it carries no parity bit, so parity cannot be told.
struct LineFraming {
    std::uint32_t rate = 0;
    bool twoStopBits = false; // more than one stop bit (the module's 1.5 and 2.0)
};

class SimulatedModule {
public:
    SimulatedModule(ModuleConfig config, ModuleOptions options, std::uint32_t nowMs);

    struct Result {
        std::optional<Bytes> answer;
        std::uint32_t answerCharTimeUs = 0; // the pace of the answer (the line before a restart)
        bool configChanged = false;         // stored settings changed (save the state)
        bool restarted = false;
        std::string note; // why nothing was done, or what was done, for the traffic log
    };
    // A frame heard on a line of another rate or other stop bits is noise to the module: no
    // answer.
    Result handle(const Bytes& frame, LineFraming line, std::uint32_t nowMs);

    // As after power-up: the stored line settings and station take effect, the reset window
    // opens, a new random ID is drawn.
    void restart(std::uint32_t nowMs);

    const ModuleConfig& config() const { return config_; } // stored, as the registers read
    std::uint16_t station() const { return active_.station; }
    std::uint32_t rate() const;
    std::uint16_t parityCode() const { return active_.parityCode; }
    std::uint16_t stopBitCode() const { return active_.stopBitCode; }
    std::uint32_t charTimeUs() const;
    std::uint16_t randomId() const { return randomId_; }

    // One register as a read shows it; nullopt for an address outside the map.
    std::optional<std::uint16_t> readRegister(std::uint16_t address, std::uint32_t nowMs);

private:
    // 0 when the write may be done, else the exception code.
    std::uint8_t checkWrite(std::uint16_t address, std::uint16_t value, std::uint32_t nowMs) const;
    // Stores the value; true when a stored setting changed.
    bool store(std::uint16_t address, std::uint16_t value);
    Bytes exceptionAnswer(std::uint8_t function, std::uint8_t code) const;

    ModuleConfig config_;
    ModuleConfig active_; // the line settings and station in force
    ModuleOptions options_;
    LiveValues live_;
    std::uint32_t startedMs_ = 0;
    std::uint16_t randomId_ = 0;
};

} // namespace tq4802sim
