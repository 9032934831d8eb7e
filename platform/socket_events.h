#pragma once
// Socket events for the window: a watcher thread notices that a listening socket has a client
// waiting or that a connection was closed, and delivers (socket, event, error) to one receiver on
// the user-interface thread, queued in order with the user's commands.
//
// Each watched socket is armed for one event at a time: after an event has been delivered (the
// receiver has run), the socket is armed again, so a listening socket reports again only while
// clients are still waiting after the receiver's accept, and a closed connection reports once.
// Events of a socket that is no longer watched (unwatchSocket, or watched again since) are
// dropped, even when they were already queued.

#include <QObject>

#include <functional>

namespace platform {

inline constexpr int kSocketEventAccept = 8; // a client is waiting to be accepted
inline constexpr int kSocketEventClose = 32; // the connection was closed (error: why, 0 = orderly)

// socket, event (kSocketEventAccept or kSocketEventClose), error (0, or the system's error code)
using SocketEventReceiver = std::function<void(int socket, int event, int error)>;

// Installs the receiver; it runs on the user-interface thread while context lives. Replaces an
// earlier one.
void setSocketEventReceiver(QObject* context, SocketEventReceiver receiver);

// Starts watching socket for the events in mask (kSocketEventAccept | kSocketEventClose).
// Watching a socket again replaces its mask and drops its queued events. False when the system
// refuses (bad socket).
bool watchSocket(int socket, int mask);

// Stops watching socket; call it before closing the socket. Queued events of it are dropped.
void unwatchSocket(int socket);

// Stops the watcher thread and forgets every socket (at exit). Watching later starts it again.
void shutdownSocketEvents();

} // namespace platform
