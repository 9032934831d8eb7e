/*
 * Resolves a name by trying it as a numeric address on the calling thread, then handing it to a
 * detached thread that blocks in getaddrinfo. The two sides share a Pending: the worker stores its
 * result under the mutex and then signals doneFd, while the caller polls doneFd and wakeFd until
 * the deadline. The done and givenUp flags, both set under that mutex, settle which side frees the
 * address list.
 */
#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// One lookup on its thread; shared by the thread and the waiter, so that whichever leaves last
// frees it.
struct Pending {
    QByteArray host;
    QByteArray service;
    int doneFd = -1; // readable once the result is in
    std::mutex m;
    bool done = false;
    bool givenUp = false; // the waiter left: the thread frees the addresses
    int rc = 0;
    int error = 0; // errno for EAI_SYSTEM
    addrinfo* found = nullptr;

    // Runs when the last shared_ptr goes, so doneFd is still open for the worker's write after the
    // caller has left.
    ~Pending() {
        if (found)
            ::freeaddrinfo(found);
        if (doneFd >= 0)
            ::close(doneFd);
    }
};

addrinfo streamHints(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    return hints;
}

HostLookup resolved(addrinfo* found) {
    HostLookup lookup;
    lookup.outcome = HostLookup::Outcome::Resolved;
    lookup.addresses = std::shared_ptr<const addrinfo>(
        found, [](const addrinfo* list) { ::freeaddrinfo(const_cast<addrinfo*>(list)); });
    return lookup;
}

// error matters only when rc is EAI_SYSTEM; the other codes have their own text from gai_strerror.
HostLookup unresolved(int rc, int error) {
    HostLookup lookup;
    lookup.outcome = HostLookup::Outcome::Unresolved;
    lookup.detail =
        QString::fromLocal8Bit(rc == EAI_SYSTEM ? std::strerror(error) : ::gai_strerror(rc));
    return lookup;
}

HostLookup ended(HostLookup::Outcome outcome) {
    HostLookup lookup;
    lookup.outcome = outcome;
    return lookup;
}

void runLookup(const std::shared_ptr<Pending>& p) {
    const addrinfo hints = streamHints(0);
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(p->host.constData(), p->service.constData(), &hints, &found);
    const int error = errno;
    {
        std::lock_guard lock(p->m);
        p->done = true;
        p->rc = rc;
        p->error = error;
        p->found = rc == 0 ? found : nullptr;
        if (p->givenUp && p->found) {
            ::freeaddrinfo(p->found);
            p->found = nullptr;
        }
    }
    // Signalled after the result is stored, so a waiter woken by doneFd finds done already true.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(p->doneFd, &one, sizeof one);
}

// The result when the thread has finished, else nullopt (and the lookup is given up when
// giveUp is set).
std::optional<HostLookup> takeResult(Pending& p, bool giveUp) {
    std::lock_guard lock(p.m);
    if (!p.done) {
        // Set under the lock of the worker's store: either the result is seen here, or the worker
        // sees givenUp and frees the list itself.
        p.givenUp = giveUp;
        return std::nullopt;
    }
    if (p.rc != 0 || !p.found)
        return unresolved(p.rc != 0 ? p.rc : EAI_NONAME, p.error);
    addrinfo* found = p.found;
    // Cleared so that ~Pending does not free a list that the returned HostLookup now owns.
    p.found = nullptr;
    return resolved(found);
}

} // namespace

HostLookup lookUpHost(const QString& host, std::uint16_t port, int timeoutMs, int wakeFd,
                      bool stopOnSignal) {
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    // An address needs no name server: at once, on this thread.
    {
        const addrinfo hints = streamHints(AI_NUMERICHOST);
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(name.constData(), service.constData(), &hints, &found);
        if (rc == 0 && found)
            return resolved(found);
        // EAI_NONAME here means only that the text is no numeric address; another error ends the
        // lookup.
        if (rc != EAI_NONAME)
            return unresolved(rc, errno);
    }

    auto pending = std::make_shared<Pending>();
    pending->host = name;
    pending->service = service;
    pending->doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (pending->doneFd < 0)
        return unresolved(EAI_SYSTEM, errno);
    try {
        // The lambda holds its own shared_ptr, as this function may return long before the thread
        // ends.
        std::thread([pending] { runLookup(pending); }).detach();
    } catch (const std::system_error&) {
        return unresolved(EAI_SYSTEM, EAGAIN);
    }

    // The deadline is fixed once: with 5000 ms given and a signal after 2000, the next poll waits
    // about 3000. A negative time counts as 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2] = {{pending->doneFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR && !stopOnSignal)
            continue;
        const bool woken = ready < 0 || (wakeFd >= 0 && fds[1].revents != 0);
        const bool timedOut = ready == 0;
        // Asked even after a wake or a time-out, so a result that came in at the last moment still
        // wins.
        if (auto result = takeResult(*pending, woken || timedOut))
            return *result;
        if (woken)
            return ended(HostLookup::Outcome::Interrupted);
        if (timedOut)
            return ended(HostLookup::Outcome::TimedOut);
    }
}

} // namespace platform
