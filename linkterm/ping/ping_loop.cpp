/*
 * Carries out one ping run on the calling thread: it reads the address, opens a socket, then for
 * each pass sends a request, waits for its reply and appends a line. Another thread ends the run
 * through PingRun::stop(), which clears the flag and breaks off the receive or the pause. The
 * mutex orders stop() against attaching the socket and going to sleep, so a stop is not lost,
 * whichever comes first.
 */
#include "linkterm/ping/ping_loop.h"

#include "linkterm/ping/echo_message.h"
#include "linkterm/ping/ping_texts.h"

#include "platform/icmp_socket.h"

#include <array>
#include <chrono>
#include <memory>

namespace linkterm {

void PingRun::stop() {
    {
        // The lock keeps the socket from being detached during interrupt(), and keeps the flag
        // from changing between the test in pause() and its sleep, which would lose the wake-up.
        std::lock_guard lock(mutex_);
        running_.store(false);
        if (socket_)
            socket_->interrupt();
    }
    wake_.notify_all();
}

bool PingRun::pause(unsigned ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running_.load(); });
    return running_.load();
}

void PingRun::attachSocket(platform::IcmpSocket* socket) {
    std::lock_guard lock(mutex_);
    socket_ = socket;
    // A stop that came before the socket was attached found nothing to interrupt, so it is made up
    // for here.
    if (socket_ && !running_.load())
        socket_->interrupt();
}

namespace {

// The run's socket, released at the end of the run however it ends; stop() can reach it for as
// long as the run holds it.
class RunSocket {
public:
    RunSocket(PingRun& run, std::unique_ptr<platform::IcmpSocket> socket)
        : run_(run), socket_(std::move(socket)) {
        run_.attachSocket(socket_.get());
    }
    // Detaches before the member is destroyed, so stop() never reaches a freed socket.
    ~RunSocket() { run_.attachSocket(nullptr); }
    RunSocket(const RunSocket&) = delete;
    RunSocket& operator=(const RunSocket&) = delete;
    platform::IcmpSocket* get() const { return socket_.get(); }

private:
    PingRun& run_;
    std::unique_ptr<platform::IcmpSocket> socket_;
};

enum class Outcome { Reply, TimedOut, Stopped };

struct Awaited {
    Outcome outcome = Outcome::TimedOut;
    std::uint32_t source = 0;
};

// Waits for the reply to the request sent at expected.sendTick. Every other datagram (our own
// request looped back, another program's traffic, a late reply to an earlier pass) is passed
// over and the wait goes on for the rest of the time-out.
Awaited awaitReply(platform::IcmpSocket& socket, const ExpectedReply& expected,
                   const PingOptions& options, const platform::Clock& clock) {
    const DatagramForm form = socket.kind() == platform::IcmpSocketKind::Raw
                                  ? DatagramForm::WithIpHeader
                                  : DatagramForm::IcmpOnly;
    std::array<std::uint8_t, 1024> buffer{};
    for (;;) {
        // Time is counted from the send, so foreign datagrams cannot stretch the wait: with a
        // time-out of 1000 ms and one passed over at 300, the next receive gets 700.
        const platform::Tick elapsed = clock.now() - expected.sendTick;
        if (elapsed >= options.replyTimeoutMs)
            return {Outcome::TimedOut};
        const auto got =
            socket.receive(buffer.data(), buffer.size(), options.replyTimeoutMs - elapsed);
        switch (got.status) {
        case platform::IcmpSocket::Status::Datagram:
            if (IsReplyTo(buffer.data(), got.size, form, expected, got.source))
                return {Outcome::Reply, got.source};
            break;
        case platform::IcmpSocket::Status::Interrupted:
            return {Outcome::Stopped};
        case platform::IcmpSocket::Status::TimedOut:
        case platform::IcmpSocket::Status::Failed:
            return {Outcome::TimedOut};
        }
    }
}

} // namespace

void PingLoop(PingWindow& window, PingRun& run, const PingOptions& options) {
    const platform::Clock& clock = options.clock ? *options.clock : platform::systemClock();
    window.enablePingButton(false);
    const std::optional<std::uint32_t> destination = window.readDestination();
    if (!destination) {
        window.showAddressError();
        // Idle first, then the button usable again, so that a click on it finds the run ended.
        run.finish();
        window.enablePingButton(true);
        return;
    }

    platform::IcmpOpenResult opened = platform::IcmpSocket::open();
    // Noted before the move below empties opened.socket.
    const bool noSocket = !opened.socket;
    RunSocket socket(run, std::move(opened.socket));

    EchoRequest request = BuildEchoRequest(IdentifierOfProcess(options.processId));
    ExpectedReply expected;
    expected.pinged = *destination;
    // The datagram socket writes its own identifier into every request.
    expected.identifier = socket.get() && socket.get()->kind() == platform::IcmpSocketKind::Datagram
                              ? socket.get()->systemIdentifier()
                              : IdentifierOfProcess(options.processId);

    // The run goes on without a socket: each pass appends the send-failed line and the statistics
    // show 0 sent.
    if (noSocket)
        window.append(PingNoSocketLine(opened.notPermitted, opened.errorCode, opened.remedy));
    window.append(PingStartLine(*destination));
    if (!run.active())
        return;

    int sent = 0;
    int received = 0;
    std::uint32_t lastSource = *destination;
    // With 4 requests, passes 0 to 3 send and pass 4 writes the statistics.
    for (int pass = 0;; ++pass) {
        if (pass == options.requests) {
            window.append(
                PingStatisticsLines(received ? lastSource : *destination, sent, received));
            run.finish();
            window.enablePingButton(true);
            return;
        }
        expected.sequence = static_cast<std::uint16_t>(pass);
        expected.sendTick = clock.now();
        StampEchoRequest(request, expected.sequence, expected.sendTick);
        // A failed send is not counted in sent, so it does not appear as a lost packet, and the
        // next pass follows without a pause.
        if (!socket.get() || !socket.get()->sendTo(*destination, request.data(), request.size())) {
            window.append(PingSendFailedLine());
        } else {
            ++sent;
            const Awaited awaited = awaitReply(*socket.get(), expected, options, clock);
            if (awaited.outcome == Outcome::Reply) {
                ++received;
                lastSource = awaited.source;
                window.append(PingReplyLine(awaited.source, clock.now() - expected.sendTick));
                // Only a reply is followed by a pause, the last one too. The result is not needed,
                // as active() is asked below.
                run.pause(options.pauseAfterReplyMs);
            } else if (awaited.outcome == Outcome::TimedOut) {
                window.append(PingTimedOutLine());
            }
        }
        // Outcome::Stopped wrote nothing and leaves here, without statistics and without enabling
        // the button.
        if (!run.active())
            return;
    }
}

} // namespace linkterm
