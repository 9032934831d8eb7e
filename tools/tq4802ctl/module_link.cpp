#include "tools/tq4802ctl/module_link.h"

#include "platform/clock.h"
#include "thermocfg/module/answer_check.h"
#include "tools/tq4802ctl/modbus_tcp_link.h"

#include <algorithm>

namespace tq4802ctl {

namespace {
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5; // station, function + 0x80, code, CRC
constexpr std::size_t kEchoLength = 8;      // 06 and 0x10: station, function, 4 bytes, CRC
constexpr unsigned kPollMs = 1;
constexpr unsigned kGatewayTurnaroundMs = 100;

bool CrcRight(const ByteArray& bytes, std::size_t length) {
    return length >= 3 && length <= bytes.size() &&
           thermocfg::CheckCRC(bytes, static_cast<std::int16_t>(length));
}
} // namespace

std::optional<Answer> MatchAnswer(const ByteArray& request, const ByteArray& answer) {
    if (answer.size() >= 2 && request.size() >= 2 &&
        (answer[1] & static_cast<std::uint8_t>(~kExceptionBit)) != request[1])
        return Answer{AnswerStatus::BadAnswer, answer}; // no frame of this length to wait for
    const std::size_t length = ExpectedAnswerLength(answer);
    if (length == 0 || answer.size() < length || request.size() < 6)
        return std::nullopt;
    if (!CrcRight(answer, length))
        return Answer{AnswerStatus::BadAnswer, answer};
    const ByteArray frame(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(length));
    const thermocfg::AnswerVerdict verdict = thermocfg::CheckAnswerAgainst(request, frame);
    if (verdict.fit == thermocfg::AnswerFit::Exception)
        return Answer{AnswerStatus::Exception, frame, verdict.exceptionCode};
    if (verdict.fit == thermocfg::AnswerFit::Stray)
        return Answer{AnswerStatus::BadAnswer, answer};
    Answer ok{AnswerStatus::Answered, frame};
    if (request[1] == 0x03) {
        // One register was asked for: two bytes of data.
        if (answer[2] != 2)
            return Answer{AnswerStatus::BadAnswer, answer};
        ok.word = static_cast<std::uint16_t>(answer[3] << 8 | answer[4]);
    }
    return ok;
}

std::size_t LongestAnswerLength(const ByteArray& request) {
    if (request.size() >= 6 && request[1] == 0x03) {
        const std::size_t quantity = std::size_t{request[4]} << 8 | request[5];
        return std::max(kExceptionLength, 5 + 2 * quantity);
    }
    return std::max(kExceptionLength, kEchoLength);
}

int DefaultAnswerTimeMs(std::int32_t baudrate) {
    constexpr int kLongestExchangeBits = (17 + 8) * 11; // a write of four registers, its echo
    const int lineMs = baudrate > 0 ? kLongestExchangeBits * 1000 / baudrate : 1000;
    return 500 + 2 * lineMs;
}

ModuleLink::ModuleLink(const platform::SerialLibrary& library) : comm_(library) {
    // Raised from Poll, on this thread: the wait for an answer ends at the next poll.
    QObject::connect(&comm_, &thermocfg::cComm::PortLost, [this] { portGone_ = true; });
}

ModuleLink::~ModuleLink() {
    Close();
}

std::int32_t ModuleLink::Open(std::int32_t comNumber, std::int32_t baudrate,
                              std::int32_t stopBitIndex, std::int32_t parityIndex) {
    baudrate_ = baudrate;
    portGone_ = false;
    return comm_.OpenComm(comNumber, baudrate, stopBitIndex, parityIndex);
}

platform::TcpConnection::Attempt ModuleLink::OpenModbusTcp(const ModbusTcpAddress& address,
                                                           int connectTimeoutMs) {
    Close();
    tcp_ = std::make_unique<ModbusTcpLink>();
    return tcp_->Connect(address, connectTimeoutMs);
}

bool ModuleLink::ConnectionLost() const {
    return portGone_ || (tcp_ && tcp_->Lost());
}

bool ModuleLink::IsOpen() const {
    return tcp_ ? tcp_->IsOpen() : comm_.PortOpen();
}

void ModuleLink::Close() {
    if (tcp_)
        tcp_->Close();
    if (comm_.PortOpen())
        comm_.CloseComm();
}

void ModuleLink::Drain() {
    comm_.Poll();
    comm_.GetData(); // bytes of an earlier answer that came late belong to no request
}

Answer ModuleLink::Transact(const std::string& requestText) {
    const std::optional<ByteArray> frame = thermocfg::SealRequest(requestText);
    if (frame && tcp_) {
        ++framesSent_;
        return tcp_->Transact(*frame, answerTimeMs_, interrupted_);
    }
    if (!frame || !comm_.PortOpen())
        return Answer{AnswerStatus::NoAnswer, {}};
    Drain();
    if (portGone_)
        return Answer{AnswerStatus::PortGone, {}};
    comm_.SendData(*frame);
    ++framesSent_;
    ByteArray collected;
    const platform::Tick start = platform::tickCount();
    for (;;) {
        comm_.Poll();
        if (comm_.DataLen() > 0) {
            const ByteArray more = comm_.GetData();
            collected.insert(collected.end(), more.begin(), more.end());
            if (auto matched = MatchAnswer(*frame, collected);
                matched && matched->status != AnswerStatus::BadAnswer)
                return *matched;
            // More than any answer can be: a module (or a line) that floods is not waited out.
            if (collected.size() > LongestAnswerLength(*frame))
                return Answer{AnswerStatus::BadAnswer, collected};
        }
        // A device that went away answers nothing any more: said now, not after the answer time.
        if (portGone_)
            return Answer{AnswerStatus::PortGone, collected};
        if (interrupted_ && interrupted_())
            return Answer{AnswerStatus::Interrupted, collected};
        if (platform::tickCount() - start > static_cast<platform::Tick>(answerTimeMs_))
            break;
        platform::sleepMs(kPollMs);
    }
    if (collected.empty())
        return Answer{AnswerStatus::NoAnswer, {}};
    return Answer{AnswerStatus::BadAnswer, collected};
}

void ModuleLink::SendOnly(const std::string& requestText) {
    const std::optional<ByteArray> frame = thermocfg::SealRequest(requestText);
    if (frame && tcp_) {
        ++framesSent_;
        tcp_->SendOnly(*frame);
        platform::sleepMs(kGatewayTurnaroundMs); // the gateway's own time on its serial line
        return;
    }
    if (!frame || !comm_.PortOpen())
        return;
    Drain();
    if (portGone_)
        return;
    comm_.SendData(*frame);
    ++framesSent_;
    // The frame's own time on the line and the module's turnaround.
    const int lineMs = baudrate_ > 0 ? static_cast<int>(frame->size() * 11 * 1000 / baudrate_) : 0;
    platform::sleepMs(static_cast<unsigned>(lineMs + 100));
    Drain(); // a device that went away meanwhile is noticed here (PortLost)
}

} // namespace tq4802ctl
