/*
 * Turns one request frame, the line framing it came in on and the time into an optional answer
 * plus notes for the caller. Handling runs as a chain: framing, length, CRC and station are
 * filtered first, then the function code selects a read through readRegister or a list of writes
 * that go through checkWrite and then store. Two copies of the settings carry the state: config_
 * is what registers show and writes change, active_ is what the line and station matching use.
 * They come together again in restart or on a communication reset.
 */
#include "tools/tq4802-sim/simulated_module.h"

#include <random>
#include <vector>

namespace tq4802sim {

namespace {

// Big-endian: bytes 0x01 0x09 give 0x0109. There is no bounds check, so callers must have tested
// the frame size for at + 1 first.
std::uint16_t word(const Bytes& f, std::size_t at) {
    return static_cast<std::uint16_t>((f[at] << 8) | f[at + 1]);
}

void putWord(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// The sum is not cut back to 16 bits, so a high base cannot wrap. True also means that address -
// base is a valid channel index, which the array accesses below rely on.
bool inChannelBlock(std::uint16_t address, std::uint16_t base) {
    return address >= base && address < base + kChannels;
}

// Registers that trigger an action and hold no value: they read as 0, and store leaves the
// settings alone for them.
bool isCommandRegister(std::uint16_t a) {
    return a == reg::kRestart || a == reg::kResetComm;
}

// Narrower than what readRegister serves: digital inputs, module temperature, random ID, live
// temperatures and resistances can be read but not written. A register added here also needs its
// own branch in checkWrite and, if it holds a value, in store.
bool isWritable(std::uint16_t a) {
    return a == reg::kStation || a == reg::kBaudCode || a == reg::kStopBitCode ||
           a == reg::kParityCode || isCommandRegister(a) || inChannelBlock(a, reg::kSensorType) ||
           inChannelBlock(a, reg::kZeroOffset) || inChannelBlock(a, reg::kChannelEnable) ||
           inChannelBlock(a, reg::kBValue) || inChannelBlock(a, reg::kKValue);
}

} // namespace

// Counting in half bits keeps 1.5 stop bits a whole number. Adding rate / 2 before dividing rounds
// to nearest: 9600 8N1 is 20 half bits, 10000000 / 9600 = 1041.67, so 1042. A rate of 0 gives 0
// rather than a division by zero.
std::uint32_t characterTimeUs(std::uint32_t rate, std::uint16_t parityCode,
                              std::uint16_t stopBitCode) {
    if (rate == 0)
        return 0;
    // In half bits: start 2, data 16, parity 2, stop 2 / 3 / 4.
    const std::uint32_t halfBits = 2 + 16 + (parityCode != 0 ? 2 : 0) + 2 + stopBitCode;
    return static_cast<std::uint32_t>((std::uint64_t(halfBits) * 1000000u / 2 + rate / 2) / rate);
}

// Ends with restart, so the reset window counts from construction and the first random ID is drawn
// there.
SimulatedModule::SimulatedModule(ModuleConfig config, ModuleOptions options, std::uint32_t nowMs)
    : config_(config), active_(config), options_(options), live_(options.seed) {
    restart(nowMs);
}

// The one place where startedMs_ moves, which restarts both the reset window and the elapsed time
// given to the live values. The ID mixes in std::random_device, so the seed alone does not
// determine it.
void SimulatedModule::restart(std::uint32_t nowMs) {
    active_ = config_;
    startedMs_ = nowMs;
    std::mt19937 idSource(options_.seed ^ (nowMs * 2654435761u) ^ std::random_device{}());
    randomId_ = static_cast<std::uint16_t>(idSource());
}

// Rate in force, from active_; a baud code that rateOfBaudCode does not know counts as 9600.
std::uint32_t SimulatedModule::rate() const {
    return rateOfBaudCode(active_.baudCode).value_or(9600);
}

std::uint32_t SimulatedModule::charTimeUs() const {
    return characterTimeUs(rate(), active_.parityCode, active_.stopBitCode);
}

// Settings come from config_, so a new baud code is visible here while rate() still gives the old
// one. Signed values travel as two's complement: a zero offset of -5 reads as 0xFFFB.
std::optional<std::uint16_t> SimulatedModule::readRegister(std::uint16_t a, std::uint32_t nowMs) {
    // Unsigned subtraction stays right when the millisecond counter wraps past zero.
    const std::uint32_t sinceStart = nowMs - startedMs_;
    if (a < reg::kDigitalInputs)
        return 0; // reserved, reads as 0
    switch (a) {
    case reg::kDigitalInputs:
        return options_.digitalInputs & 0x0F;
    case reg::kStation:
        return config_.station;
    case reg::kBaudCode:
        return config_.baudCode;
    case reg::kModuleTemperature:
        return static_cast<std::uint16_t>(live_.moduleTemperature(sinceStart));
    case reg::kRandomId:
        return randomId_;
    case reg::kStopBitCode:
        return config_.stopBitCode;
    case reg::kParityCode:
        return config_.parityCode;
    case reg::kRestart:
    case reg::kResetComm:
        return 0; // command registers read as 0
    default:
        break;
    }
    if (inChannelBlock(a, reg::kLiveTemperature)) {
        const int n = a - reg::kLiveTemperature;
        return static_cast<std::uint16_t>(
            live_.channel(n, config_, options_.broken[n], sinceStart).liveValue);
    }
    if (inChannelBlock(a, reg::kResistance)) {
        const int n = a - reg::kResistance;
        return live_.channel(n, config_, options_.broken[n], sinceStart).resistance;
    }
    if (inChannelBlock(a, reg::kSensorType))
        return config_.sensorType[a - reg::kSensorType];
    if (inChannelBlock(a, reg::kZeroOffset))
        return static_cast<std::uint16_t>(config_.zeroOffset[a - reg::kZeroOffset]);
    if (inChannelBlock(a, reg::kChannelEnable))
        return config_.enabled[a - reg::kChannelEnable];
    if (inChannelBlock(a, reg::kBValue))
        return config_.bValue[a - reg::kBValue];
    if (inChannelBlock(a, reg::kKValue))
        return config_.kValue[a - reg::kKValue];
    return std::nullopt;
}

// The address is judged before the value, so a bad value for a read-only register gives code 02,
// not 03. The reset window includes its end: 2000 ms after the start is accepted, 2001 ms is not.
// Zero offsets are compared as signed, so 0xFF80 (-128) passes and 0x0080 (128) fails. The last
// branch is reached by B and K values only because isWritable has already turned away everything
// else.
std::uint8_t SimulatedModule::checkWrite(std::uint16_t a, std::uint16_t v,
                                         std::uint32_t nowMs) const {
    if (!isWritable(a))
        return exception::kIllegalDataAddress;
    bool ok = true;
    if (a == reg::kStation)
        ok = v >= 1 && v <= 247;
    else if (a == reg::kBaudCode)
        ok = rateOfBaudCode(v).has_value();
    else if (a == reg::kStopBitCode || a == reg::kParityCode)
        ok = v <= 2;
    else if (a == reg::kRestart)
        ok = v == options_.restartGuard;
    else if (a == reg::kResetComm)
        ok = v == options_.resetGuard && nowMs - startedMs_ <= kResetWindowMs;
    else if (inChannelBlock(a, reg::kSensorType))
        ok = sensor::isKnown(v);
    else if (inChannelBlock(a, reg::kZeroOffset))
        ok = static_cast<std::int16_t>(v) >= -128 && static_cast<std::int16_t>(v) <= 127;
    else if (inChannelBlock(a, reg::kChannelEnable))
        ok = v <= 1;
    else // B and K values
        ok = v >= 1;
    return ok ? 0 : exception::kIllegalDataValue;
}

// Does no range check and relies on checkWrite having passed. Comparing whole configurations means
// that rewriting the same value, or writing a command register, returns false.
bool SimulatedModule::store(std::uint16_t a, std::uint16_t v) {
    const ModuleConfig before = config_;
    if (a == reg::kStation)
        config_.station = v;
    else if (a == reg::kBaudCode)
        config_.baudCode = v;
    else if (a == reg::kStopBitCode)
        config_.stopBitCode = v;
    else if (a == reg::kParityCode)
        config_.parityCode = v;
    else if (inChannelBlock(a, reg::kSensorType))
        config_.sensorType[a - reg::kSensorType] = v;
    else if (inChannelBlock(a, reg::kZeroOffset))
        config_.zeroOffset[a - reg::kZeroOffset] = static_cast<std::int16_t>(v);
    else if (inChannelBlock(a, reg::kChannelEnable))
        config_.enabled[a - reg::kChannelEnable] = v;
    else if (inChannelBlock(a, reg::kBValue))
        config_.bValue[a - reg::kBValue] = v;
    else if (inChannelBlock(a, reg::kKValue))
        config_.kValue[a - reg::kKValue] = v;
    return !(config_ == before);
}

// The high bit of the function code marks an exception: 0x06 comes back as 0x86. The station is
// the module's own, which matters for a broadcast read, where the request carries 0.
Bytes SimulatedModule::exceptionAnswer(std::uint8_t function, std::uint8_t code) const {
    return withCrc({static_cast<std::uint8_t>(active_.station),
                    static_cast<std::uint8_t>(function | 0x80), code});
}

SimulatedModule::Result SimulatedModule::handle(const Bytes& f, LineFraming line,
                                                std::uint32_t nowMs) {
    Result r;
    // Taken before anything can change active_, so the answer to a restart or reset keeps the old
    // pace.
    r.answerCharTimeUs = charTimeUs();
    if (line.rate != rate()) {
        r.note = "ignored: the line runs at " + std::to_string(line.rate) +
                 " bit/s, the module at " + std::to_string(rate());
        return r;
    }
    // Stop-bit code 0 is one stop bit; 1.5 and 2.0 are met by a line with two.
    if (line.twoStopBits != (active_.stopBitCode != 0)) {
        r.note = std::string("ignored: the line has ") +
                 (line.twoStopBits ? "two stop bits" : "one stop bit") + ", the module " +
                 (active_.stopBitCode != 0 ? "more than one" : "one");
        return r;
    }
    // Station, function and two CRC bytes are the minimum; f[0] and f[1] below depend on this.
    if (f.size() < 4) {
        r.note = "ignored: too short for a frame";
        return r;
    }
    if (!crcIsRight(f)) {
        r.note = "ignored: wrong CRC";
        return r;
    }
    const std::uint8_t station = f[0];
    const bool broadcast = station == 0;
    if (!broadcast && station != active_.station) {
        r.note = "ignored: for station " + std::to_string(station);
        return r;
    }
    const std::uint8_t function = f[1];
    // Ends a request with an exception. A failed broadcast is only noted, not answered, unless it
    // is a read. names covers codes 1 to 3, so a new exception code needs an entry there too.
    auto fail = [&](std::uint8_t code) {
        static const char* const names[] = {"", "illegal function", "illegal data address",
                                            "illegal data value"};
        r.note = "exception 0" + std::to_string(code) + " (" + names[code] + ")";
        if (!broadcast || function == 0x03)
            r.answer = exceptionAnswer(function, code);
        return r;
    };

    if (function == 0x03) {
        if (f.size() != 8)
            return fail(exception::kIllegalDataValue);
        const std::uint16_t start = word(f, 2);
        const std::uint16_t count = word(f, 4);
        if (count < 1 || count > 125)
            return fail(exception::kIllegalDataValue);
        if (std::uint32_t(start) + count > 0x10000)
            return fail(exception::kIllegalDataAddress);
        Bytes out{static_cast<std::uint8_t>(active_.station), 0x03,
                  static_cast<std::uint8_t>(2 * count)};
        // The counter is 32 bits wide because the end may be 0x10000, which a 16-bit counter could
        // never reach. One unmapped register refuses the whole read.
        for (std::uint32_t a = start; a < std::uint32_t(start) + count; ++a) {
            const auto v = readRegister(static_cast<std::uint16_t>(a), nowMs);
            if (!v)
                return fail(exception::kIllegalDataAddress);
            putWord(out, *v);
        }
        r.answer = withCrc(out);
        r.note = broadcast ? "broadcast read" : "read";
        return r;
    }

    std::vector<std::pair<std::uint16_t, std::uint16_t>> writes;
    if (function == 0x06) {
        if (f.size() != 8)
            return fail(exception::kIllegalDataValue);
        writes.emplace_back(word(f, 2), word(f, 4));
    } else if (function == 0x10) {
        // Protects the access to f[6]. The full length is 7 header bytes, the data and 2 CRC
        // bytes: two registers make byteCount 4 and a frame of 13.
        if (f.size() < 9)
            return fail(exception::kIllegalDataValue);
        const std::uint16_t start = word(f, 2);
        const std::uint16_t count = word(f, 4);
        const std::uint8_t byteCount = f[6];
        if (count < 1 || count > 123 || byteCount != 2 * count || f.size() != 9u + byteCount)
            return fail(exception::kIllegalDataValue);
        if (std::uint32_t(start) + count > 0x10000)
            return fail(exception::kIllegalDataAddress);
        for (std::uint16_t i = 0; i < count; ++i)
            writes.emplace_back(static_cast<std::uint16_t>(start + i), word(f, 7 + 2 * i));
    } else {
        return fail(exception::kIllegalFunction);
    }

    // All or nothing: every value is checked before any is stored.
    for (const auto& [a, v] : writes)
        if (const std::uint8_t code = checkWrite(a, v, nowMs))
            return fail(code);
    // Commands are only noted in the loop and act afterwards, once all values of the request are
    // stored.
    bool restart = false;
    bool reset = false;
    for (const auto& [a, v] : writes) {
        restart = restart || a == reg::kRestart;
        reset = reset || a == reg::kResetComm;
        // store stands first so that || cannot skip it after an earlier change.
        r.configChanged = store(a, v) || r.configChanged;
    }
    if (reset) {
        r.answer = f; // the module echoes the reset request, broadcast or not
        resetCommunication(config_);
        // Puts the reset settings in force without a restart: startedMs_ and the random ID stay,
        // so the window is not reopened.
        active_ = config_;
        r.configChanged = true;
        r.note = "communication reset to 9600 8N1, station 1";
        return r;
    }
    // A single write is echoed whole; a multiple write returns station, function, start and count
    // under a new CRC.
    if (!broadcast) {
        if (function == 0x06)
            r.answer = f;
        else
            r.answer = withCrc({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    r.note = broadcast ? "broadcast write" : "write";
    if (restart) {
        // Runs after the answer is built. The local flag hides the method's name, hence this->.
        this->restart(nowMs);
        r.restarted = true;
        r.note += ", restarted";
    }
    return r;
}

} // namespace tq4802sim
