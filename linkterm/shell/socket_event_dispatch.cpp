/*
 * Splits the socket message into event and error and calls one of two handlers kept in a
 * function-local static, which a later registration overwrites.
 */
#include "linkterm/shell/socket_event_dispatch.h"

#include <utility>

namespace linkterm {

namespace {

SocketEventHandlers& handlers() {
    static SocketEventHandlers h;
    return h;
}

} // namespace

void RegisterSocketEventHandlers(SocketEventHandlers h) {
    handlers() = std::move(h);
}

void DispatchSocketEvent(int socket, int event, int error) {
    // Works on a copy, so a handler that registers new ones does not destroy the function it is
    // running in.
    const SocketEventHandlers h = handlers();
    if (error != 0) {
        if (h.onSocketClosed)
            h.onSocketClosed(socket);
    } else if (event == kSocketEventAccept) {
        if (h.acceptClient)
            h.acceptClient(socket);
    } else if (event == kSocketEventClose) {
        if (h.onSocketClosed)
            h.onSocketClosed(socket);
    }
}

void OnSocketEventMessage(std::uintptr_t socket, std::uint32_t param) {
    // For example, 0x00050008 gives event 8 with error 5, which goes to onSocketClosed rather than
    // acceptClient.
    DispatchSocketEvent(static_cast<int>(socket), static_cast<int>(param & 0xFFFF),
                        static_cast<int>(param >> 16));
}

} // namespace linkterm
