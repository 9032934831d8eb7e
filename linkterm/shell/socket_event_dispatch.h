#pragma once
// SocketEventMessage: the socket events of the network side, as the main dialog receives them
// (socket, event, error code) on the user-interface thread, and how they are handed on.

#include <cstdint>
#include <functional>

namespace linkterm {

inline constexpr int SocketEventMessage = 1025; // the first user message number plus 1
inline constexpr int kSocketEventAccept = 8;    // a client is waiting to be accepted
inline constexpr int kSocketEventClose = 32;    // the connection was closed

struct SocketEventHandlers {
    std::function<void(int socket)> acceptClient;   // event 8 without error
    std::function<void(int socket)> onSocketClosed; // event 32, or any event with an error
};

// The network side installs its handlers; a later call replaces them.
void RegisterSocketEventHandlers(SocketEventHandlers handlers);

// An error code first: the socket counts as closed whatever the event. Else 8 accepts, 32
// closes; any other event is ignored.
void DispatchSocketEvent(int socket, int event, int error);

// The message's long parameter: the event in the low 16 bits, the error code in the high 16.
inline std::uint32_t SocketEventParam(int event, int error) {
    return (static_cast<std::uint32_t>(error & 0xFFFF) << 16) |
           static_cast<std::uint32_t>(event & 0xFFFF);
}
// Handles SocketEventMessage given as its word parameter (the socket) and long parameter.
void OnSocketEventMessage(std::uintptr_t socket, std::uint32_t param);

} // namespace linkterm
