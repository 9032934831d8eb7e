#include "tools/tq4802ctl/modbus_tcp_link.h"

#include "platform/clock.h"

namespace tq4802ctl {

namespace {
constexpr int kSendTimeMs = 2000; // room in the socket for a frame of a few bytes
constexpr int kWaitStepMs = 20;   // how quickly a wait notices Ctrl+C
constexpr std::size_t kMaxPending = 64 * 1024;
} // namespace

platform::TcpConnection::Attempt ModbusTcpLink::Connect(const ModbusTcpAddress& address,
                                                        int timeoutMs) {
    Close();
    auto attempt = platform::TcpConnection::connect(address.host, address.port, timeoutMs);
    connection_ = std::move(attempt.connection);
    lost_ = false;
    pending_.clear();
    return attempt;
}

void ModbusTcpLink::Close() {
    connection_.reset();
}

bool ModbusTcpLink::Send(const ByteArray& serialFrame) {
    if (!connection_ || lost_)
        return false;
    if (connection_->peerHasClosed()) { // a send would still be taken, and go nowhere
        lost_ = true;
        return false;
    }
    ++transactionId_;
    const ByteArray adu = MbapRequest(serialFrame, transactionId_);
    if (!connection_->sendAll(reinterpret_cast<const char*>(adu.data()),
                              static_cast<int>(adu.size()), kSendTimeMs))
        lost_ = true;
    return !lost_;
}

std::optional<ByteArray> ModbusTcpLink::TakeAnswer() {
    const auto length = MbapAnswerLength(pending_);
    if (!length) {
        pending_.clear(); // out of step with the server: nothing after this can be trusted
        return ByteArray{};
    }
    if (*length == 0 || pending_.size() < *length)
        return std::nullopt;
    ByteArray answer(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(*length));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(*length));
    return answer;
}

Answer ModbusTcpLink::Transact(const ByteArray& serialFrame, int answerTimeMs,
                               const std::function<bool()>& interrupted) {
    if (!Send(serialFrame))
        return Answer{AnswerStatus::LinkLost, {}};
    const platform::Tick start = platform::tickCount();
    for (;;) {
        while (const auto answer = TakeAnswer()) {
            if (answer->empty())
                return Answer{AnswerStatus::BadAnswer, {}};
            if (MbapTransactionId(*answer) != transactionId_)
                continue; // late, for a request that has already given up
            const ByteArray frame = SerialFormOf(*answer);
            const auto matched = MatchAnswer(serialFrame, frame);
            return matched ? *matched : Answer{AnswerStatus::BadAnswer, frame};
        }
        if (interrupted && interrupted())
            return Answer{AnswerStatus::Interrupted, {}};
        const auto elapsed = static_cast<int>(platform::tickCount() - start);
        if (elapsed > answerTimeMs)
            return Answer{AnswerStatus::NoAnswer, {}};
        char buffer[512];
        const int n = connection_->receive(buffer, sizeof buffer,
                                           std::min(kWaitStepMs, answerTimeMs - elapsed + 1));
        if (n == platform::TcpConnection::kEnded) {
            lost_ = true;
            return Answer{AnswerStatus::LinkLost, {}};
        }
        if (n > 0 && pending_.size() < kMaxPending)
            pending_.insert(pending_.end(), buffer, buffer + n);
    }
}

bool ModbusTcpLink::SendOnly(const ByteArray& serialFrame) {
    return Send(serialFrame);
}

} // namespace tq4802ctl
