#pragma once
// One request and its answer at a time over the window's serial port class (cComm). The window
// waits for 100 ms of silence and then 300 ms more before it decodes; the command line polls the
// port every millisecond and takes an answer as soon as it is a whole Modbus frame with a right
// CRC, so a read of everything takes about a second at 9600 bit/s. A port that stays silent for
// the answer time counts as no answer.

#include "platform/serial_library.h"
#include "platform/tcp_connection.h"
#include "thermocfg/link/comm.h"
#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/answer_check.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tq4802ctl {

using thermocfg::ByteArray;

enum class AnswerStatus {
    Answered,    // a whole frame that fits the request
    Exception,   // the module refused the request (function code + 0x80)
    NoAnswer,    // silence until the answer time ran out
    BadAnswer,   // bytes came, but no frame with a right CRC that fits the request
    Interrupted, // Ctrl+C while waiting
    LinkLost,    // a network connection ended (the server closed it or went away)
    PortGone,    // the serial device went away mid-request (adapter unplugged, line hung up)
};

struct Answer {
    AnswerStatus status = AnswerStatus::NoAnswer;
    ByteArray bytes;        // what came, CRC included
    int exceptionCode = 0;  // for Exception
    std::uint16_t word = 0; // the register word of a one-register read
};

// The length of the answer that bytes begin, as far as they tell (0: not yet known).
using thermocfg::ExpectedAnswerLength;
// Whether answer is the complete, right answer to request (Answered or Exception), not yet
// complete (nullopt), or a frame that does not fit (BadAnswer). Station 0 in the request (the
// broadcast address) accepts any station in the answer.
std::optional<Answer> MatchAnswer(const ByteArray& request, const ByteArray& answer);

// The longest frame that can answer request: its registers' worth for a read, the echo for a
// write, an exception answer for both.
std::size_t LongestAnswerLength(const ByteArray& request);

// How long to wait for an answer at a rate: 500 ms after the request and the longest answer
// have had twice their time on the line.
int DefaultAnswerTimeMs(std::int32_t baudrate);

class ModbusTcpLink;
struct ModbusTcpAddress;

class ModuleLink {
public:
    explicit ModuleLink(const platform::SerialLibrary& library = platform::serialLibrary());
    ~ModuleLink();

    // cComm's result: 0 opened, 1 refused, 2 already open, 3 rate not supported.
    std::int32_t Open(std::int32_t comNumber, std::int32_t baudrate, std::int32_t stopBitIndex,
                      std::int32_t parityIndex);
    // Reaches the module through a Modbus TCP server instead of the serial port: the same
    // requests, another transport. The connect gives up after connectTimeoutMs.
    platform::TcpConnection::Attempt OpenModbusTcp(const ModbusTcpAddress& address,
                                                   int connectTimeoutMs);
    bool IsModbusTcp() const { return tcp_ != nullptr; }
    // A network connection that ended, or a serial device that went away: no later request can
    // reach the module.
    bool ConnectionLost() const;
    void Close();
    bool IsOpen() const;
    void SetAnswerTimeMs(int ms) { answerTimeMs_ = ms; }
    // Checked while waiting; true ends the wait as Interrupted.
    void SetInterruptCheck(std::function<bool()> interrupted) {
        interrupted_ = std::move(interrupted);
    }

    // Seals the request text, sends it and waits for its answer.
    Answer Transact(const std::string& requestText);
    // Sends without waiting for an answer (a broadcast write), then waits the answer time's
    // worth of a turnaround so that the module is ready for the next request.
    void SendOnly(const std::string& requestText);

    // The port object, for listing ports before one is opened.
    thermocfg::cComm& comm() { return comm_; }

    // Frames sent so far (for --dry-run checks and tests of "nothing sent").
    int FramesSent() const { return framesSent_; }

private:
    void Drain();

    thermocfg::cComm comm_;
    int answerTimeMs_ = 1000;
    std::int32_t baudrate_ = 9600;
    std::function<bool()> interrupted_;
    int framesSent_ = 0;
    std::unique_ptr<ModbusTcpLink> tcp_;
    bool portGone_ = false; // the open port's device went away (cComm::PortLost)
};

} // namespace tq4802ctl
