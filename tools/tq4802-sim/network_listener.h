#pragma once
// One network path to the simulated module: a TCP listener that serves each client on a thread
// of its own until the client leaves or the simulator ends. Over rtu-tcp the stream carries the
// serial frames as the line would (a frame ends at a silence, as on the pseudo-terminal); over
// modbus-tcp each request is an MBAP header and a PDU. Either way the module sees a serial
// frame and answers it through the handler, which the simulator serialises with its other paths.

#include "platform/tcp_connection.h"
#include "tools/tq4802-sim/modbus_crc.h"
#include "tools/tq4802-sim/sim_options.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tq4802sim {

class NetworkListener {
public:
    // The module's answer to a serial frame, or nothing.
    using Handler = std::function<std::optional<Bytes>(const Bytes& frame)>;
    // The silence that ends a frame at the module's line settings now.
    using GapSource = std::function<std::uint32_t()>;

    NetworkListener(ListenAddress address, Handler handler, GapSource gapMs);
    ~NetworkListener(); // stops, and waits for its threads
    NetworkListener(const NetworkListener&) = delete;
    NetworkListener& operator=(const NetworkListener&) = delete;

    // Binds and starts accepting; false with the reason in error().
    bool start();
    std::string error() const { return error_; }
    std::string url() const; // with the port it got
    void stop();

private:
    void acceptClients();
    void serveRtu(platform::TcpConnection& client);
    void serveModbusTcp(platform::TcpConnection& client);
    bool reply(platform::TcpConnection& client, const Bytes& bytes);

    ListenAddress address_;
    Handler handler_;
    GapSource gapMs_;
    platform::TcpListener listener_;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    struct Client {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done; // set by the client's thread as it ends
    };
    // Touched by the accept thread only (which joins the clients that are done), and joined
    // after it.
    std::vector<Client> clients_;
};

} // namespace tq4802sim
