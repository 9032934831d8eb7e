#pragma once
// The Telnet protocol as a serial device server speaks it, with its COM port option (the
// control of a remote serial line: rate, framing, flow control, modem lines, break, purge).
// Pure code, without sockets: the network serial port (serial_port_network_linux.cpp) feeds
// it what arrives and sends what it builds.
//
// On the wire: data bytes pass as they are, except 255 (IAC), which goes twice; commands begin
// with IAC; an option is offered and accepted with WILL/DO and refused with WONT/DONT; the
// COM port option's commands travel as IAC SB 44 <command> <value> IAC SE, and the server
// answers each with the command number plus 100 and the value it put in force.

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

// COM port option commands, client to server; the server's answer is the number plus 100.
enum ComPortCommand : std::uint8_t {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowControlSuspend = 8,
    kFlowControlResume = 9,
    kSetLineStateMask = 10,
    kSetModemStateMask = 11,
    kPurgeData = 12,
};
inline constexpr std::uint8_t kServerAnswer = 100;

// Values of SET-PARITY, SET-STOPSIZE, SET-CONTROL and PURGE-DATA.
enum ParityValue : std::uint8_t {
    kParityNone = 1,
    kParityOdd,
    kParityEven,
    kParityMark,
    kParitySpace
};
enum StopSizeValue : std::uint8_t { kStopOne = 1, kStopTwo = 2, kStopOneAndHalf = 3 };
enum ControlValue : std::uint8_t {
    kFlowNone = 1,
    kFlowXonXoff = 2,
    kFlowHardware = 3,
    kBreakOn = 5,
    kBreakOff = 6,
    kDtrOn = 8,
    kDtrOff = 9,
    kRtsOn = 11,
    kRtsOff = 12,
};
enum PurgeValue : std::uint8_t { kPurgeReceive = 1, kPurgeTransmit = 2, kPurgeBoth = 3 };

// NOTIFY-MODEMSTATE bits.
inline constexpr std::uint8_t kModemCarrierDetect = 0x80;
inline constexpr std::uint8_t kModemRingIndicator = 0x40;
inline constexpr std::uint8_t kModemDataSetReady = 0x20;
inline constexpr std::uint8_t kModemClearToSend = 0x10;

// Data bytes with every IAC doubled.
QByteArray escapeData(const char* data, std::size_t len);
// How many of the first len data bytes a prefix of sent bytes of escapeData(data, len) carries
// whole (a doubled IAC counts once both have gone).
std::size_t dataBytesCarried(const char* data, std::size_t len, std::size_t sent);

QByteArray optionCommand(std::uint8_t verb, std::uint8_t option);
// IAC SB 44 command value IAC SE, with IAC in the value doubled.
QByteArray comPortCommand(std::uint8_t command, const QByteArray& value);
// The four bytes of a rate, most significant first.
QByteArray baudRateValue(std::uint32_t rate);
// The rate of an answer's value; nullopt when it is not four bytes.
std::optional<std::uint32_t> baudRateOf(const QByteArray& value);

// What the decoder found besides data.
struct Event {
    enum class Kind { Option, SubNegotiation } kind = Kind::Option;
    std::uint8_t verb = 0;   // WILL, WONT, DO, DONT (Option)
    std::uint8_t option = 0; // the option, for both kinds
    QByteArray payload;      // SubNegotiation: what follows the option, IAC undoubled
};

// Splits what arrives into data and events; a command cut between two chunks is completed by
// the next one. Other commands (NOP, GA, ...) are dropped.
class Decoder {
public:
    void feed(const char* bytes, std::size_t len, QByteArray& data, std::vector<Event>& events);

private:
    enum class State { Data, Command, Option, SubOption, SubData, SubIac };
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Event sub_;
    static constexpr std::size_t kMaxSubNegotiation = 4096; // longer ones are cut there
};

// The client's side of option negotiation: it offers the COM port option and binary
// transmission both ways (so that no byte is translated), takes suppress-go-ahead, and refuses
// everything else. It answers only requests that change an option's state, so two sides never
// answer each other for ever.
class Negotiation {
public:
    // What the client sends first.
    QByteArray start();
    // The answer to a WILL/WONT/DO/DONT of the server (empty when none is due).
    QByteArray answer(std::uint8_t verb, std::uint8_t option);
    // The server has accepted (DO) or refused (DONT, WONT) the COM port option.
    bool comPortAccepted() const { return us_[kOptionComPort].on; }
    bool comPortRefused() const { return comPortRefused_; }

private:
    struct Side {
        bool on = false;
        bool asked = false;
    };
    static bool wanted(std::uint8_t option, bool ours);
    std::array<Side, 256> us_{};  // options this side performs (WILL)
    std::array<Side, 256> him_{}; // options the server performs (DO)
    bool comPortRefused_ = false;
};

} // namespace platform::telnet
