#pragma once
// The network side's roles: a TCP server serving one client, a TCP client, or a UDP endpoint.
// Opening and closing them, the socket events, and the network receive thread. Everything here
// runs on the user-interface thread, except the receive loop itself and the accessors that the
// sender thread reads.

#include "platform/socket.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace linkterm {

struct CaptureSlot;

// The network receive thread's record: the capture slot it hands chunks to, its run flag, and
// how much it has read (the close of a connection waits while that still grows).
struct NetReceiveJob {
    CaptureSlot* captureSlot = nullptr;
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> bytesRead{0};
};
NetReceiveJob& TheNetReceiveJob();

// NetActive: a role is open (a listening server with or without a client, a connected client,
// a UDP endpoint).
bool NetIsActive();
// DataSocket: the accepted client, the connected socket or the UDP socket; nullptr when there
// is none. Any thread; the holder keeps the socket's descriptor alive, and a closed role's
// socket refuses every call.
std::shared_ptr<platform::Socket> NetDataSocket();
// The address the open role's own socket is bound to (the port a server listens on, also when
// the system chose it); none when no role is open. User-interface thread.
platform::Ipv4Endpoint NetLocalEndpoint();
// TargetAddress: the TCP client's server or the UDP endpoint's destination.
platform::Ipv4Endpoint NetTargetAddress();

// Button 1010: closes the open role, else opens the chosen one.
void ToggleNetwork(CaptureSlot& captureSlot);
// Checks the settings and opens the role chosen in list 1017, with every message on failure.
void OpenNetwork(CaptureSlot& captureSlot);
// The socket events as the dispatch hands them over (event 8, event 32 or an error): each is
// handled on the user-interface thread right after, by AcceptClient or OnSocketClosed.
void QueueAcceptClient(int socket);
void QueueSocketClosed(int socket);
// A client waits on the listening socket (socket event 8). Events of a socket that is not the
// role's listening socket are dropped.
void AcceptClient(int socket);
// A TCP client's connection is made.
void OnConnected(std::shared_ptr<platform::Socket> socket);
// A connection ended (socket event 32 or an error). Events of a socket that is no longer the
// role's are dropped. Everything the peer sent before it closed is read, counted and shown
// first.
void OnSocketClosed(int socket);
// Closes the open role; does nothing when none is open. Also gives up a connect in progress.
void CloseNetwork();
// Stops the network receive thread: it finishes the chunk in hand and ends.
void StopNetReceive();

// The network receive thread's procedure: at most 4096 bytes a read from a stream socket, one
// whole datagram a read from a UDP socket, while job.running holds; the end of the stream ends
// it too.
void NetReceiveLoop(NetReceiveJob& job, platform::Socket& socket);

// How long a TCP client waits for the server to answer before "连接失败！". The window keeps
// painting meanwhile.
inline constexpr unsigned kConnectTimeoutMs = 20000;
// For tests: another bound (0 restores the default).
void SetConnectTimeoutForTesting(unsigned ms);

} // namespace linkterm
