#pragma once
// The Modbus TCP transport of ModuleLink: one connection to a server (a gateway in front of an
// RS-485 line, or the simulated module's listener), one request at a time. Each request gets
// the next transaction id; an answer with another id is a late answer to an earlier request
// and is dropped, so a slow gateway never hands one value's answer to the next request.

#include "platform/tcp_connection.h"
#include "tools/tq4802ctl/modbus_tcp_frame.h"
#include "tools/tq4802ctl/module_link.h"

#include <functional>
#include <memory>

namespace tq4802ctl {

class ModbusTcpLink {
public:
    // The bounded connect; on failure the link stays closed.
    platform::TcpConnection::Attempt Connect(const ModbusTcpAddress& address, int timeoutMs);
    bool IsOpen() const { return connection_ != nullptr; }
    bool Lost() const { return lost_; }
    void Close();

    // serialFrame is the sealed request as the serial line would carry it; the answer comes in
    // the serial form too. A connection that ended gives LinkLost, now and for every later call.
    Answer Transact(const ByteArray& serialFrame, int answerTimeMs,
                    const std::function<bool()>& interrupted);
    // Sends without waiting for an answer (a broadcast); false when the connection is gone.
    bool SendOnly(const ByteArray& serialFrame);

private:
    bool Send(const ByteArray& serialFrame);
    // Takes the next whole answer out of pending_: nullopt while none is complete; an empty
    // array when pending_ cannot begin an answer (it is dropped).
    std::optional<ByteArray> TakeAnswer();

    std::unique_ptr<platform::TcpConnection> connection_;
    std::uint16_t transactionId_ = 0;
    ByteArray pending_;
    bool lost_ = false;
};

} // namespace tq4802ctl
