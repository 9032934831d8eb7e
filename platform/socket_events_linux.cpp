/*
 * Runs one epoll thread that turns the readiness of watched sockets into calls of one receiver on
 * the application object's thread. watchSocket starts the thread if needed and arms the descriptor
 * under a fresh token; watchLoop posts what epoll reports; deliver checks the token again, runs
 * the receiver and re-arms after an accept. The mutex guards the table of watches and the
 * receiver, and is not held while the receiver runs or the thread is joined.
 */
#include "platform/socket_events.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/queued_call.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

struct Watch {
    std::uint32_t token = 0; // tells this watch from an earlier one of the same descriptor
    int mask = 0;
};

struct Watcher {
    std::mutex mutex;
    std::unordered_map<int, Watch> watches;
    std::uint32_t nextToken = 0;
    int epollFd = -1;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> stopping{false};
    QPointer<QObject> context;
    SocketEventReceiver receiver;

    // A program that never shut the service down still ends cleanly.
    ~Watcher() {
        // Destroying a joinable std::thread would terminate the program, so a running loop is
        // stopped first. After shutdownSocketEvents the thread has been moved out and nothing is
        // left to join.
        if (!thread.joinable())
            return;
        stopping.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto r = write(wakeFd, &one, sizeof one);
        thread.join();
    }
};

Watcher& watcher() {
    static Watcher w;
    return w;
}

// Marks the wake descriptor's events. No watch can have this key: its lower half would be socket
// -1, which watchSocket refuses.
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};

// Token in the upper half, descriptor in the lower: socket 7 with token 3 gives
// 0x0000000300000007, which watchLoop splits again.
std::uint64_t keyOf(int socket, std::uint32_t token) {
    return (std::uint64_t{token} << 32) | static_cast<std::uint32_t>(socket);
}

std::uint32_t epollEventsOf(int mask) {
    // One-shot keeps the descriptor quiet until it is armed again. epoll reports EPOLLERR and
    // EPOLLHUP even when they are not asked for.
    std::uint32_t events = EPOLLONESHOT;
    if (mask & kSocketEventAccept)
        events |= EPOLLIN;
    if (mask & kSocketEventClose)
        events |= EPOLLRDHUP;
    return events;
}

// Arms (or re-arms) the descriptor for one event. Caller holds the mutex.
bool arm(Watcher& w, int socket, const Watch& watch) {
    epoll_event ev{};
    ev.events = epollEventsOf(watch.mask);
    ev.data.u64 = keyOf(socket, watch.token);
    // A descriptor already in the epoll set is modified; for one that is not there yet MOD fails
    // and ADD follows.
    if (epoll_ctl(w.epollFd, EPOLL_CTL_MOD, socket, &ev) == 0)
        return true;
    return epoll_ctl(w.epollFd, EPOLL_CTL_ADD, socket, &ev) == 0;
}

// Reading SO_ERROR also clears it, so the value has to travel with the event.
int pendingError(int socket) {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return 0;
    return error;
}

// User-interface thread: hands the event on unless the socket's watch changed since.
void deliver(int socket, std::uint32_t token, int event, int error) {
    Watcher& w = watcher();
    SocketEventReceiver receiver;
    {
        std::lock_guard lock(w.mutex);
        auto it = w.watches.find(socket);
        if (it == w.watches.end() || it->second.token != token || !w.context)
            return;
        // Copied so that it runs without the mutex and can itself call watchSocket or
        // unwatchSocket.
        receiver = w.receiver;
    }
    if (receiver)
        receiver(socket, event, error);
    // A closed connection reports once; a listening socket reports again while clients wait.
    if (event != kSocketEventAccept || error != 0)
        return;
    // The receiver may have unwatched the socket or watched it anew, so the entry is looked up
    // again.
    std::lock_guard lock(w.mutex);
    auto it = w.watches.find(socket);
    if (it != w.watches.end() && it->second.token == token)
        arm(w, socket, it->second);
}

// The event goes to the application object, which outlives the watcher; whether the receiver's
// object still lives is asked on the user-interface thread, where that object ends. Posting to the
// receiver's object from here could reach it while it is being destroyed.
void post(int socket, std::uint32_t token, int event, int error) {
    if (QCoreApplication* app = QCoreApplication::instance())
        PostQueuedCall(app, [=] { deliver(socket, token, event, error); });
}

void watchLoop() {
    Watcher& w = watcher();
    epoll_event events[16];
    while (!w.stopping.load()) {
        const int n = epoll_wait(w.epollFd, events, 16, -1);
        for (int i = 0; i < n; ++i) {
            const std::uint64_t key = events[i].data.u64;
            if (key == kWakeKey) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto r = read(w.wakeFd, &count, sizeof count);
                continue;
            }
            const int socket = static_cast<int>(key & 0xFFFFFFFFu);
            const auto token = static_cast<std::uint32_t>(key >> 32);
            int mask = 0;
            {
                std::lock_guard lock(w.mutex);
                auto it = w.watches.find(socket);
                if (it == w.watches.end() || it->second.token != token)
                    continue;
                mask = it->second.mask;
            }
            const std::uint32_t got = events[i].events;
            const int error = (got & EPOLLERR) ? pendingError(socket) : 0;
            // A waiting client wins over a hang-up in the same report. An error on a socket
            // watched for accepts alone goes out as an accept event carrying it, and deliver does
            // not re-arm that one.
            if ((got & EPOLLIN) && (mask & kSocketEventAccept) && error == 0)
                post(socket, token, kSocketEventAccept, 0);
            else if (got & (EPOLLERR | EPOLLHUP | EPOLLRDHUP))
                post(socket, token,
                     (mask & kSocketEventClose) ? kSocketEventClose : kSocketEventAccept, error);
        }
    }
}

// Caller holds the mutex.
bool startLocked(Watcher& w) {
    if (w.thread.joinable())
        return true;
    w.epollFd = epoll_create1(EPOLL_CLOEXEC);
    w.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w.epollFd < 0 || w.wakeFd < 0) {
        if (w.epollFd >= 0)
            close(w.epollFd);
        if (w.wakeFd >= 0)
            close(w.wakeFd);
        w.epollFd = w.wakeFd = -1;
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    epoll_ctl(w.epollFd, EPOLL_CTL_ADD, w.wakeFd, &ev);
    // Cleared before the thread starts: an earlier shutdown left it true, and the loop would end
    // at once.
    w.stopping.store(false);
    w.thread = std::thread(watchLoop);
    return true;
}

} // namespace

void setSocketEventReceiver(QObject* context, SocketEventReceiver receiver) {
    Watcher& w = watcher();
    std::lock_guard lock(w.mutex);
    // The QPointer turns null when context is destroyed, and deliver then drops the events.
    w.context = context;
    w.receiver = std::move(receiver);
}

bool watchSocket(int socket, int mask) {
    if (socket < 0)
        return false;
    Watcher& w = watcher();
    std::lock_guard lock(w.mutex);
    if (!startLocked(w))
        return false;
    // The new token makes events queued for an earlier watch of this number stale. The mutex is
    // held until the table is updated, so an event that fires right after arm still finds its
    // entry.
    const Watch watch{++w.nextToken, mask};
    if (!arm(w, socket, watch)) {
        w.watches.erase(socket);
        return false;
    }
    w.watches[socket] = watch;
    return true;
}

void unwatchSocket(int socket) {
    Watcher& w = watcher();
    std::lock_guard lock(w.mutex);
    if (w.watches.erase(socket) && w.epollFd >= 0)
        epoll_ctl(w.epollFd, EPOLL_CTL_DEL, socket, nullptr);
}

void shutdownSocketEvents() {
    Watcher& w = watcher();
    std::thread thread;
    {
        std::lock_guard lock(w.mutex);
        if (!w.thread.joinable())
            return;
        w.stopping.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto r = write(w.wakeFd, &one, sizeof one);
        thread = std::move(w.thread);
    }
    // Joined without the mutex, because watchLoop may need it to finish its current batch.
    thread.join();
    std::lock_guard lock(w.mutex);
    for (const auto& [socket, watch] : w.watches)
        epoll_ctl(w.epollFd, EPOLL_CTL_DEL, socket, nullptr);
    // nextToken runs on, so an event still queued from before cannot match a later watch.
    w.watches.clear();
    close(w.epollFd);
    close(w.wakeFd);
    w.epollFd = w.wakeFd = -1;
}

} // namespace platform
