/*
 * Carries requests from TCP clients to the module's handler and the answers back. start() binds
 * the socket and runs acceptClients on its own thread, which gives each client another thread in
 * serveRtu or serveModbusTcp, by the kind of address. Both cut the stream into requests, pass them
 * to handler_ as serial frames and send through reply(). The loops end on stop_, so their waits
 * for input are kept short.
 */
#include "tools/tq4802-sim/network_listener.h"

#include "platform/clock.h"
#include "tools/tq4802-sim/frame_assembler.h"
#include "tools/tq4802-sim/mbap_codec.h"

#include <algorithm>

namespace tq4802sim {

namespace {
constexpr int kWaitStepMs = 100; // how quickly a thread notices the end
constexpr int kSendTimeMs = 2000;
constexpr std::size_t kReceiveChunk = 512;
} // namespace

NetworkListener::NetworkListener(ListenAddress address, Handler handler, GapSource gapMs)
    : address_(std::move(address)), handler_(std::move(handler)), gapMs_(std::move(gapMs)) {}

NetworkListener::~NetworkListener() {
    stop();
}

bool NetworkListener::start() {
    if (!listener_.listen(QString::fromStdString(address_.address), address_.port)) {
        error_ = listener_.error().toStdString();
        return false;
    }
    acceptThread_ = std::thread([this] { acceptClients(); });
    return true;
}

std::string NetworkListener::url() const {
    return address_.url(listener_.port());
}

// Can be called again, as the destructor does after an explicit stop: the second call finds no
// thread left to join.
void NetworkListener::stop() {
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (Client& client : clients_)
        if (client.thread.joinable())
            client.thread.join();
    clients_.clear();
}

void NetworkListener::acceptClients() {
    while (!stop_) {
        // A simulator may run for days with a client coming every few seconds.
        std::erase_if(clients_, [](Client& client) {
            if (!client.done->load())
                return false;
            // A std::thread destroyed while still joinable would end the program, so it is joined
            // before its entry is erased. The flag is the last thing the thread sets, so this
            // hardly waits.
            client.thread.join();
            return true;
        });
        std::shared_ptr<platform::TcpConnection> connection = listener_.accept(kWaitStepMs);
        if (!connection)
            continue;
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The thread holds its own shared pointers: the connection lives as long as it is served,
        // and the flag does not depend on where the vector keeps its entry.
        clients_.push_back({std::thread([this, connection, done] {
                                if (address_.kind == ListenAddress::Kind::ModbusTcp)
                                    serveModbusTcp(*connection);
                                else
                                    serveRtu(*connection);
                                *done = true;
                            }),
                            done});
    }
}

bool NetworkListener::reply(platform::TcpConnection& client, const Bytes& bytes) {
    return client.sendAll(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<int>(bytes.size()), kSendTimeMs);
}

void NetworkListener::serveRtu(platform::TcpConnection& client) {
    FrameAssembler frames;
    char buffer[kReceiveChunk];
    while (!stop_) {
        // Asked again each round, because a request on any path may have changed the module's line
        // settings.
        frames.setGapMs(gapMs_());
        const int due = frames.msUntilDue(platform::tickCount());
        // Waits until the frame under way is due, but no longer than one step, so that stop_ is
        // still seen.
        const int n = client.receive(buffer, sizeof buffer,
                                     due < 0 ? kWaitStepMs : std::min(due, kWaitStepMs));
        if (n == platform::TcpConnection::kEnded)
            return;
        const platform::Tick now = platform::tickCount();
        if (n > 0)
            frames.feed(Bytes(buffer, buffer + n), now);
        while (const auto frame = frames.take(now))
            if (const auto answer = handler_(*frame); answer && !reply(client, *answer))
                return;
    }
}

void NetworkListener::serveModbusTcp(platform::TcpConnection& client) {
    Bytes pending;
    char buffer[kReceiveChunk];
    while (!stop_) {
        const int n = client.receive(buffer, sizeof buffer, kWaitStepMs);
        if (n == platform::TcpConnection::kEnded)
            return;
        // A result below zero that is not kEnded adds nothing.
        pending.insert(pending.end(), buffer, buffer + std::max(n, 0));
        // One chunk may hold several requests or only part of one, so whole requests are taken off
        // the front and the rest waits for more bytes.
        for (;;) {
            const auto length = mbapRequestLength(pending);
            if (!length)
                return; // not Modbus TCP: a server closes such a connection
            if (*length == 0 || pending.size() < *length)
                break;
            const Bytes request(pending.begin(),
                                pending.begin() + static_cast<std::ptrdiff_t>(*length));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(*length));
            const auto answer = handler_(serialFrameOfMbap(request));
            // When the module stays silent, as for another station, the client gets nothing and
            // the connection stays open.
            if (answer && !reply(client, mbapOfSerialAnswer(*answer, request)))
                return;
        }
    }
}

} // namespace tq4802sim
