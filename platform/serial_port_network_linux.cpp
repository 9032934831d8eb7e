/*
 * Runs a serial port over a TCP socket, with one reader thread per link and the callers' threads
 * sharing one State. open() resolves and connects, starts the reader, then over RFC 2217 sends the
 * opening negotiation and waits for the reader to see it accepted. Incoming bytes pass from recv
 * through the Telnet decoder (raw TCP skips it) into the receive queue, while server answers go
 * into a map that command() waits on. Outgoing commands and data go through sendLocked under the
 * send mutex. Waits on the condition variable and polls on the socket are two separate kinds, so
 * an interrupt has to signal both.
 */
#include "platform/serial_port_network.h"

#include "platform/host_lookup.h"
#include "platform/network_port_problem.h"
#include "platform/serial_read_deadline.h"
#include "platform/telnet_com_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

namespace {

// Both limits are atomics because the reader thread and callers read them while a test may set
// them. A wait that has already worked out its deadline keeps it.
std::atomic<int> gConnectMs{20000}; // the terminal's TCP client waits as long for its server
std::atomic<int> gAnswerMs{3000};

// The limit is checked before a recv, not after it, so the queue can pass it by one buffer: with
// 1048575 bytes queued the reader still takes up to 65536 more.
constexpr qsizetype kQueueLimit = 1 << 20; // bytes read ahead of the program

std::uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Turns an absolute monotonicMs() deadline into a poll timeout. A passed deadline gives 0, which
// makes poll look once without blocking; subtracting first would wrap around in unsigned
// arithmetic. The cap of 1073741824 ms (about 12 days) keeps the value inside int, where an
// overflow could turn negative and mean an endless wait.
int remainingMs(std::uint64_t deadline) {
    const std::uint64_t now = monotonicMs();
    return now >= deadline ? 0
                           : static_cast<int>(std::min<std::uint64_t>(deadline - now, 1u << 30));
}

NetworkPortProblem systemProblem(int err) {
    switch (err) {
    case ECONNREFUSED:
        return {QStringLiteral("connection refused (no server listens on that port)"),
                QStringLiteral("连接被拒绝 (该端口上没有服务器)")};
    case ETIMEDOUT:
        // The limit is shown in seconds as a double, so 20000 ms reads as 20 and 2500 ms as 2.5.
        return {
            QStringLiteral("no answer from the host within %1 s").arg(gConnectMs.load() / 1000.0),
            QStringLiteral("主机在 %1 秒内无应答").arg(gConnectMs.load() / 1000.0)};
    case ENETUNREACH:
    case EHOSTUNREACH:
        return {QStringLiteral("host unreachable (%1)").arg(QString::fromLocal8Bit(strerror(err))),
                QStringLiteral("主机不可达 (%1)").arg(QString::fromLocal8Bit(strerror(err)))};
    default:
        return {QString::fromLocal8Bit(strerror(err)),
                QStringLiteral("连接失败 (%1)").arg(QString::fromLocal8Bit(strerror(err)))};
    }
}

// Waits until fd is ready for events or wakeFd (or otherWakeFd) becomes readable: the revents
// of fd, 0 on time-out, -1 when woken. A wake descriptor of -1 is not watched.
int waitFor(int fd, short events, int wakeFd, int timeoutMs, int otherWakeFd = -1) {
    for (;;) {
        pollfd p[3] = {{fd, events, 0}, {wakeFd, POLLIN, 0}, {otherWakeFd, POLLIN, 0}};
        const int r = ::poll(p, 3, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // A wake-up wins even when fd is ready in the same poll, so that a closing port stops
        // promptly on a busy connection.
        if (r < 0 || (p[1].revents & POLLIN) || (p[2].revents & POLLIN))
            return -1;
        // The result can hold POLLHUP or POLLERR without the event asked for, since poll reports
        // those unasked. A positive value therefore means that something happened on fd, not that
        // the next send or recv will succeed.
        return r == 0 ? 0 : p[0].revents;
    }
}

// True when the wake descriptor has fired (an open that is given up).
bool woken(int wakeFd) {
    // Polls with a zero timeout and leaves the eventfd unread, so it stays readable and later
    // checks of the same descriptor see the wake-up too.
    pollfd p{wakeFd, POLLIN, 0};
    return wakeFd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Connects to one address within the deadline: 0, or the errno of the failure (EINTR when
// woken).
int connectOne(const addrinfo& ai, int wakeFd, std::uint64_t deadline, int* out) {
    // Non-blocking, so that connect() returns at once and the wait for it can be limited and
    // woken.
    const int fd = ::socket(ai.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // EINPROGRESS is the normal reply of a non-blocking connect; any other error is final for this
    // address.
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0 && errno != EINPROGRESS) {
        // Saved first, because close() may change errno.
        const int err = errno;
        ::close(fd);
        return err;
    }
    // The socket turns writable when the attempt ends, whether it worked or not, so readiness
    // alone proves nothing. SO_ERROR below tells the two apart: 0 for a connection, otherwise the
    // errno of the failure.
    const int ready = waitFor(fd, POLLOUT, wakeFd, remainingMs(deadline));
    int err = 0;
    socklen_t len = sizeof err;
    if (ready < 0)
        err = EINTR;
    else if (ready == 0)
        err = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        return err;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // frames go out at once
    *out = fd;
    return 0;
}

QByteArray oneByte(std::uint8_t v) {
    return QByteArray(1, static_cast<char>(v));
}

} // namespace

// The reader thread and the callers share this. address, kind, fd, stopFd and wakeFd are set
// before the reader starts and not changed afterwards, which is why they are read without a lock.
// A new field that changes during the link's life must be atomic or belong under m.
struct NetworkSerialLink::State {
    QString address;
    NetworkPortKind kind = NetworkPortKind::Rfc2217;
    int fd = -1;
    int stopFd = -1; // readable once the link is interrupted
    int wakeFd = -1; // the port's: readable when its open is given up or it is being closed
    std::thread reader;
    std::atomic<bool> interrupted{false};
    std::atomic<int> lastErrno{0};

    mutable std::mutex m; // everything below up to sendMutex
    std::condition_variable cv;
    // The unread bytes are those from rxStart to the end, and rxStart stays at or below rx.size().
    // Advancing it avoids moving the rest of the queue at each small read.
    QByteArray rx; // data not yet read, from rxStart on
    qsizetype rxStart = 0;
    bool gone = false; // the connection ended
    telnet::Negotiation negotiation;
    // Each entry pairs a running count with the answer's value. The count lets command() tell a
    // fresh answer from one left by an earlier command.
    std::map<std::uint8_t, std::pair<std::uint64_t, QByteArray>> answers; // by answer number
    std::uint64_t answerCount = 0;
    std::optional<std::uint8_t> modem;
    QByteArray owed; // negotiation answers the reader could not send at once
    SerialLineSettings line;
    bool haveLine = false;

    // Where both locks are held, this one is taken first and m second (sendOwedLocked). Code that
    // holds m must release it before sending, or the two orders could deadlock; it would also
    // block the reader for as long as the socket is full.
    std::mutex sendMutex; // one sender at a time on the socket

    qsizetype queued() const { return rx.size() - rxStart; }

    ~State() {
        // The order matters: the reader must be told to stop before the join, or the join would
        // not return, and the descriptors are closed after it, because a closed number could be
        // reused by another open while the reader still polls it. The other members are destroyed
        // after this body, so the reader has them until it ends.
        interrupt();
        if (reader.joinable())
            reader.join();
        if (fd >= 0)
            ::close(fd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    void interrupt() {
        // The flag goes first, so that whoever wakes finds it set. Notifying under m closes the
        // gap in which a waiter has tested its condition but does not sleep yet and would miss the
        // notification.
        interrupted.store(true);
        {
            std::lock_guard lock(m);
            cv.notify_all();
        }
        // Wakes the polls, which the condition variable cannot reach. Nothing reads the eventfd
        // back, so it stays readable and later polls on it end at once as well. Repeated calls,
        // such as the reader's and then the destructor's, are harmless.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(stopFd, &one, sizeof one);
    }

    // A modem-line command, sent without waiting: a server whose device has no modem lines (a
    // pseudo-terminal behind it) answers nothing at all, and a local device without modem lines
    // counts as success too.
    bool modemLine(std::uint8_t value) {
        if (kind == NetworkPortKind::RawTcp)
            return true;
        if (sendControl(telnet::comPortCommand(telnet::kSetControl, QByteArray(1, char(value)))))
            return true;
        return problem(systemProblem(lastErrno.load()), lastErrno.load());
    }

    // Returns false in each case, so that a caller can record the failure and return it in one
    // statement. The errno is stored even when the message is held back.
    bool problem(const NetworkPortProblem& p, int err) {
        // A call that gave up because the port is closed or its open given up says nothing
        // about the port.
        if (!interrupted.load())
            recordNetworkPortProblem(address, p);
        lastErrno.store(err);
        return false;
    }

    // Sends all bytes within timeoutMs (0: no limit); the count sent. Holds sendMutex.
    std::size_t sendLocked(const char* data, std::size_t len, std::uint64_t deadline) {
        // deadline is a monotonicMs() time, with 0 for no limit. The first send comes before any
        // look at the deadline, so what the socket has room for goes out even when the time is
        // already up. A result below len means failure, with the reason in lastErrno: ETIMEDOUT
        // when the time ran out, EIO for a broken connection or an interrupt.
        std::size_t done = 0;
        while (done < len) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // could end the whole program.
            const ssize_t n = ::send(fd, data + done, len - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                lastErrno.store(EIO);
                break;
            }
            const int ready = waitFor(fd, POLLOUT, stopFd, deadline ? remainingMs(deadline) : -1);
            if (ready <= 0) {
                lastErrno.store(ready == 0 ? ETIMEDOUT : EIO);
                break;
            }
            // A hang-up without room to write would make poll return at once each time, so the
            // loop ends here. If POLLOUT is set as well, the next send() reports the error itself.
            if ((ready & (POLLHUP | POLLERR)) && !(ready & POLLOUT)) {
                lastErrno.store(EIO);
                break;
            }
        }
        return done;
    }

    // Negotiation answers that the reader left for the next sender.
    bool sendOwedLocked(std::uint64_t deadline) {
        // Takes the bytes out under m and sends them after releasing it, so the reader can go on
        // queuing data while this send waits for room.
        QByteArray owedNow;
        {
            std::lock_guard lock(m);
            owedNow.swap(owed);
        }
        return sendLocked(owedNow.constData(), static_cast<std::size_t>(owedNow.size()),
                          deadline) == static_cast<std::size_t>(owedNow.size());
    }

    bool sendControl(const QByteArray& bytes) {
        // One deadline covers the owed answers and the command together. The owed answers go
        // first, so the server gets them before anything newer from this sender.
        const std::uint64_t deadline = monotonicMs() + static_cast<std::uint64_t>(gAnswerMs.load());
        std::lock_guard one(sendMutex);
        if (!sendOwedLocked(deadline))
            return false;
        return sendLocked(bytes.constData(), static_cast<std::size_t>(bytes.size()), deadline) ==
               static_cast<std::size_t>(bytes.size());
    }

    void readLoop() {
        std::vector<char> buf(64 * 1024);
        telnet::Decoder decoder;
        QByteArray data;
        std::vector<telnet::Event> events;
        for (;;) {
            {
                std::unique_lock lock(m);
                // Sleeps while the queue is full; read() and purge() notify once they have made
                // room. Meanwhile the socket's own buffer fills up and TCP slows the server down.
                cv.wait(lock, [&] { return interrupted.load() || queued() < kQueueLimit; });
                if (interrupted.load())
                    return;
            }
            // No time limit: the reader ends through stopFd, wakeFd or the connection itself. A
            // hang-up also returns here, and recv() below then delivers the remaining bytes before
            // it reports the end.
            const int ready = waitFor(fd, POLLIN, stopFd, -1, wakeFd);
            if (ready < 0) {
                // The port gives the link up: every call that waits on it ends too (the open's
                // negotiation among them).
                interrupt();
                return;
            }
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // Acknowledge at once: a server that holds back small segments until the last one
            // is acknowledged (Nagle) would otherwise wait for the delayed acknowledgement,
            // tens of milliseconds, in the middle of an answer.
            const int quick = 1;
            // Set again after each recv because Linux does not keep this option on permanently.
            setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
            if (n <= 0) {
                // An orderly close gives 0 and sets no errno, so ECONNRESET stands in to give the
                // message a text.
                const int err = n == 0 ? ECONNRESET : errno;
                recordNetworkPortProblem(address,
                                         {QStringLiteral("the server closed the connection (%1)")
                                              .arg(QString::fromLocal8Bit(strerror(err))),
                                          QStringLiteral("服务器断开了连接 (%1)")
                                              .arg(QString::fromLocal8Bit(strerror(err))),
                                          true});
                std::lock_guard lock(m);
                // Set under m and after all received data was queued, so a reader of the queue
                // that sees it knows nothing more will come.
                gone = true;
                cv.notify_all();
                return;
            }
            if (kind == NetworkPortKind::RawTcp) {
                std::lock_guard lock(m);
                rx.append(buf.data(), n);
                cv.notify_all();
                continue;
            }
            data.clear();
            events.clear();
            decoder.feed(buf.data(), static_cast<std::size_t>(n), data, events);
            QByteArray replies;
            {
                // Data, answers and negotiation state change under one lock and are announced by
                // one notification, so a woken caller sees the whole effect of this recv.
                std::lock_guard lock(m);
                // Copied, never shared: an implicitly shared buffer would be let go by whichever
                // thread drops it last.
                rx.append(data.constData(), data.size());
                for (const telnet::Event& e : events) {
                    if (e.kind == telnet::Event::Kind::Option) {
                        replies += negotiation.answer(e.verb, e.option);
                        continue;
                    }
                    if (e.option != telnet::kOptionComPort || e.payload.isEmpty())
                        continue;
                    // The first payload byte is the answer's number and the rest its value: a
                    // payload of five bytes gives a number and a four-byte value. The emptiness
                    // test above guards this access and keeps the length below from going
                    // negative.
                    const auto number = static_cast<std::uint8_t>(e.payload[0]);
                    const QByteArray value(e.payload.constData() + 1, e.payload.size() - 1);
                    if (number == telnet::kServerAnswer + telnet::kNotifyModemState &&
                        !value.isEmpty())
                        modem = static_cast<std::uint8_t>(value[0]);
                    // Just the latest answer per number is kept. Raising the count for each one,
                    // notices included, makes it newer than any count that command() noted
                    // earlier.
                    answers[number] = {++answerCount, value};
                }
                cv.notify_all();
            }
            if (replies.isEmpty())
                continue;
            // A sender that waits for room on the socket holds the send lock; the reader never
            // waits for it (the server may be waiting for this very reader to read).
            std::unique_lock one(sendMutex, std::try_to_lock);
            // m is already released here. With the send lock free the replies go out now;
            // otherwise they are left in owed for the next sender.
            if (one.owns_lock()) {
                sendLocked(replies.constData(), static_cast<std::size_t>(replies.size()),
                           monotonicMs() + static_cast<std::uint64_t>(gAnswerMs.load()));
            } else {
                std::lock_guard lock(m);
                owed.append(replies.constData(), replies.size()); // copied, not shared
            }
        }
    }

    // Sends COM port commands and waits for the server's answer to each: their values in the
    // order of the commands, or nullopt for a command that got none in time.
    std::vector<std::optional<QByteArray>>
    command(const std::vector<std::pair<std::uint8_t, QByteArray>>& commands) {
        // The count is noted before sending, because an answer could otherwise arrive first and be
        // taken for an old one. If it is 7 here, an entry numbered 5 is ignored and one numbered 8
        // or higher accepted. Answers are matched by command number, so one call must not contain
        // the same number twice.
        std::uint64_t before = 0;
        {
            std::lock_guard lock(m);
            before = answerCount;
        }
        // The commands go out in one send and are awaited together, so five settings cost about
        // one round trip instead of five.
        QByteArray wire;
        for (const auto& [number, value] : commands)
            wire += telnet::comPortCommand(number, value);
        std::vector<std::optional<QByteArray>> out(commands.size());
        if (!sendControl(wire))
            return out;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(gAnswerMs.load());
        std::unique_lock lock(m);
        // Serves as the wait's condition and fills out as it goes, so answers that did arrive are
        // returned even when others are missing. A lost connection or an interrupt ends the wait
        // early.
        auto collect = [&] {
            bool all = true;
            for (std::size_t i = 0; i < commands.size(); ++i) {
                const auto it = answers.find(commands[i].first + telnet::kServerAnswer);
                if (it != answers.end() && it->second.first > before)
                    out[i] = QByteArray(it->second.second.constData(), it->second.second.size());
                else
                    all = false;
            }
            return all || gone || interrupted.load();
        };
        cv.wait_until(lock, deadline, collect);
        collect();
        return out;
    }

    NetworkPortProblem unanswered(const QString& what, const QString& whatChinese) const {
        return {QStringLiteral("the server did not acknowledge the %1 within %2 s")
                    .arg(what)
                    .arg(gAnswerMs.load() / 1000.0),
                QStringLiteral("服务器未在 %2 秒内确认%1")
                    .arg(whatChinese)
                    .arg(gAnswerMs.load() / 1000.0)};
    }

    // A command whose answer is awaited (and must be the value sent, when valueMustMatch).
    bool control(std::uint8_t number, std::uint8_t value, bool valueMustMatch, const QString& what,
                 const QString& whatChinese) {
        if (kind == NetworkPortKind::RawTcp)
            return true; // nothing can be set over raw TCP
        // An answer that came but differs is a refusal (EINVAL), while none at all counts as a
        // time-out (ETIMEDOUT). Callers that pass valueMustMatch as false accept any value as the
        // acknowledgement.
        const auto got = command({{number, oneByte(value)}});
        if (!got[0])
            return problem(unanswered(what, whatChinese), ETIMEDOUT);
        if (valueMustMatch &&
            (got[0]->size() != 1 || static_cast<std::uint8_t>((*got[0])[0]) != value))
            return problem({QStringLiteral("the server refused the %1").arg(what),
                            QStringLiteral("服务器拒绝了%1").arg(whatChinese)},
                           EINVAL);
        return true;
    }
};

void NetworkSerialLink::setTimesForTesting(int connectMs, int answerMs) {
    gConnectMs.store(connectMs);
    gAnswerMs.store(answerMs);
}

NetworkSerialLink::NetworkSerialLink(std::unique_ptr<State> state) : s_(std::move(state)) {}

NetworkSerialLink::~NetworkSerialLink() = default;

std::unique_ptr<NetworkSerialLink> NetworkSerialLink::open(const QString& address, int wakeFd,
                                                           SerialOpenResult* result, int* error) {
    // Common exit for failures. The wake-up is tested first and overrides the caller's result, so
    // an abandoned open reports Cancelled whatever error it surfaced as, and records no problem
    // for the address.
    auto fail = [&](SerialOpenResult r, int err, const NetworkPortProblem& p) {
        if (woken(wakeFd)) { // given up: nothing went wrong with the port itself
            *result = SerialOpenResult::Cancelled;
            *error = EINTR;
            return nullptr;
        }
        recordNetworkPortProblem(address, p);
        *result = r;
        *error = err;
        return nullptr;
    };
    const NetworkPortAddressParse parsed = parseNetworkPortAddress(address);
    if (!parsed.address)
        return fail(SerialOpenResult::Missing, EINVAL,
                    {QStringLiteral("malformed address: %1").arg(parsed.problem),
                     QStringLiteral("地址格式错误: %1").arg(parsed.problemChinese)});
    const NetworkPortAddress& a = *parsed.address;

    // The name is resolved once, here, within the connect time (a name server that does not
    // answer would hold the open for its own time-outs); every address it gives is tried in turn.
    const std::uint64_t deadline = monotonicMs() + static_cast<std::uint64_t>(gConnectMs.load());
    const HostLookup lookup = lookUpHost(a.host, a.port, gConnectMs.load(), wakeFd);
    switch (lookup.outcome) {
    case HostLookup::Outcome::Resolved:
        break;
    case HostLookup::Outcome::Unresolved:
        return fail(
            SerialOpenResult::Missing, ENOENT,
            {QStringLiteral("the host name %1 does not resolve (%2)").arg(a.host, lookup.detail),
             QStringLiteral("无法解析主机名 %1 (%2)").arg(a.host, lookup.detail)});
    case HostLookup::Outcome::TimedOut:
        return fail(SerialOpenResult::Missing, ETIMEDOUT,
                    {QStringLiteral("the host name %1 was not resolved within %2 s (the name "
                                    "server does not answer)")
                         .arg(a.host)
                         .arg(gConnectMs.load() / 1000.0),
                     QStringLiteral("主机名 %1 未能在 %2 秒内解析 (域名服务器无应答)")
                         .arg(a.host)
                         .arg(gConnectMs.load() / 1000.0)});
    case HostLookup::Outcome::Interrupted: // given up while the name was resolved
        return fail(SerialOpenResult::Cancelled, EINTR, {});
    }
    int fd = -1;
    // Stands as the error if the lookup yields no address to try.
    int err = EHOSTUNREACH;
    for (const addrinfo* ai = lookup.addresses.get(); ai && fd < 0; ai = ai->ai_next) {
        err = connectOne(*ai, wakeFd, deadline, &fd);
        // A wake-up or an exhausted budget ends the search, as further addresses would fail the
        // same way at once.
        if (err == EINTR || remainingMs(deadline) == 0)
            break;
    }
    if (fd < 0)
        return fail(err == EINTR ? SerialOpenResult::Failed : SerialOpenResult::Missing, err,
                    systemProblem(err));

    auto s = std::make_unique<State>();
    s->address = address;
    s->kind = a.kind;
    s->fd = fd;
    s->wakeFd = wakeFd;
    s->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s->stopFd < 0)
        return fail(SerialOpenResult::Failed, errno, systemProblem(errno));
    // Must come after the assignments above, since the reader uses those fields without a lock.
    // The plain pointer stays valid when s is moved into the link: the State itself does not move,
    // and its destructor joins the thread. From here on, an early return destroys the link and so
    // stops the reader and closes the socket.
    s->reader = std::thread([st = s.get()] { st->readLoop(); });
    std::unique_ptr<NetworkSerialLink> link(new NetworkSerialLink(std::move(s)));
    State& st = *link->s_;

    if (a.kind == NetworkPortKind::Rfc2217) {
        QByteArray hello;
        {
            // The reader is already running and answers options through the same negotiation
            // object, hence the lock. It is released before sending.
            std::lock_guard lock(st.m);
            hello = st.negotiation.start();
        }
        if (!st.sendControl(hello))
            return fail(SerialOpenResult::Failed, EIO, systemProblem(EIO));
        {
            std::unique_lock lock(st.m);
            // The reader advances the negotiation and notifies. A refusal, a lost connection or an
            // interrupt ends the wait at once instead of using up the answer time, and the test
            // below then treats whatever is not an acceptance as failure.
            st.cv.wait_for(lock, std::chrono::milliseconds(gAnswerMs.load()), [&] {
                return st.negotiation.comPortAccepted() || st.negotiation.comPortRefused() ||
                       st.gone || st.interrupted.load();
            });
            if (!st.negotiation.comPortAccepted())
                return fail(SerialOpenResult::NotSerial, EPROTO,
                            {QStringLiteral("the server does not take line settings (no Telnet "
                                            "COM port option; for raw bytes use tcp://)"),
                             QStringLiteral("服务器不接受串口设置 (不支持 Telnet 串口控制选项；"
                                            "纯数据请用 tcp://)")});
        }
        // As a local port drops what waited in its queues when it opens.
        if (!link->purge(true, true)) {
            *result = woken(wakeFd) ? SerialOpenResult::Cancelled : SerialOpenResult::Failed;
            *error = woken(wakeFd) ? EINTR : st.lastErrno.load();
            return nullptr;
        }
    }
    if (woken(wakeFd)) // given up just as it succeeded
        return fail(SerialOpenResult::Cancelled, EINTR, {});
    // Removes what an earlier failed attempt recorded for this address.
    clearNetworkPortProblem(address);
    *result = SerialOpenResult::Ok;
    *error = 0;
    return link;
}

bool NetworkSerialLink::apply(const SerialLineSettings& settings) {
    State& s = *s_;
    if (!isValidLineSettings(settings)) {
        s.lastErrno.store(EINVAL);
        return false;
    }
    if (s.kind == NetworkPortKind::RawTcp) {
        std::lock_guard lock(s.m);
        s.line = settings; // the server's line settings stay as the server has them
        s.haveLine = true;
        return true;
    }
    using namespace telnet;
    // Indexed by the numeric value of settings.parity, so the order must follow that enum: none,
    // odd, even, mark, space. Reordering either one alone would silently send the wrong parity.
    static constexpr std::uint8_t parities[] = {kParityNone, kParityOdd, kParityEven, kParityMark,
                                                kParitySpace};
    const std::uint8_t parity = parities[static_cast<int>(settings.parity)];
    const std::uint8_t stop = settings.stopBits == SerialStopBits::One   ? kStopOne
                              : settings.stopBits == SerialStopBits::Two ? kStopTwo
                                                                         : kStopOneAndHalf;
    const std::uint8_t flow = settings.flowControl == SerialFlowControl::RtsCts    ? kFlowHardware
                              : settings.flowControl == SerialFlowControl::XonXoff ? kFlowXonXoff
                                                                                   : kFlowNone;
    const std::vector<std::pair<std::uint8_t, QByteArray>> commands = {
        {kSetBaudRate, baudRateValue(settings.baudRate)},
        {kSetDataSize, oneByte(static_cast<std::uint8_t>(settings.dataBits))},
        {kSetParity, oneByte(parity)},
        {kSetStopSize, oneByte(stop)},
        {kSetControl, oneByte(flow)},
    };
    // The commands, the answers and the two name tables below run in parallel by index, so a new
    // setting needs an entry in each.
    const auto got = s.command(commands);
    static const char* const names[] = {"rate", "data bits", "parity", "stop bits", "flow control"};
    static const char* const namesChinese[] = {"波特率", "数据位", "校验位", "停止位", "流控制"};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const QString what = i == 0 ? QStringLiteral("rate of %1 bit/s").arg(settings.baudRate)
                                    : QString::fromLatin1(names[i]);
        const QString whatChinese = i == 0 ? QStringLiteral("波特率 %1").arg(settings.baudRate)
                                           : QString::fromUtf8(namesChinese[i]);
        if (!got[i])
            return s.problem(s.unanswered(what, whatChinese), ETIMEDOUT);
        // The answer must equal the sent bytes exactly, so a server that picks a nearby rate
        // counts as not having taken it. Any failure returns before the settings are stored, and
        // settings() keeps reporting the previous ones.
        if (*got[i] != commands[i].second)
            return s.problem({QStringLiteral("the server did not take the %1").arg(what),
                              QStringLiteral("服务器未接受%1").arg(whatChinese)},
                             EINVAL);
    }
    std::lock_guard lock(s.m);
    s.line = settings;
    s.haveLine = true;
    return true;
}

std::optional<SerialLineSettings> NetworkSerialLink::settings() const {
    std::lock_guard lock(s_->m);
    if (!s_->haveLine)
        return SerialLineSettings{};
    return s_->line;
}

std::uint32_t NetworkSerialLink::baudRate() const {
    std::lock_guard lock(s_->m);
    // Before any setting the server's rate is unknown here; the default stands for it.
    return s_->haveLine ? s_->line.baudRate : SerialLineSettings{}.baudRate;
}

bool NetworkSerialLink::setFlowControl(bool rtsCts, bool xonXoffOutput, bool xonXoffInput) {
    const std::uint8_t flow = rtsCts                          ? telnet::kFlowHardware
                              : xonXoffOutput || xonXoffInput ? telnet::kFlowXonXoff
                                                              : telnet::kFlowNone;
    if (!s_->control(telnet::kSetControl, flow, true, QStringLiteral("flow control"),
                     QStringLiteral("流控制")))
        return false;
    std::lock_guard lock(s_->m);
    s_->line.flowControl = rtsCts                          ? SerialFlowControl::RtsCts
                           : xonXoffOutput || xonXoffInput ? SerialFlowControl::XonXoff
                                                           : SerialFlowControl::None;
    return true;
}

bool NetworkSerialLink::setDtr(bool on) {
    return s_->modemLine(on ? telnet::kDtrOn : telnet::kDtrOff);
}

bool NetworkSerialLink::setRts(bool on) {
    return s_->modemLine(on ? telnet::kRtsOn : telnet::kRtsOff);
}

bool NetworkSerialLink::setBreak(bool on) {
    return s_->modemLine(on ? telnet::kBreakOn : telnet::kBreakOff);
}

std::optional<std::uint8_t> NetworkSerialLink::modemState() const {
    std::lock_guard lock(s_->m);
    return s_->modem;
}

bool NetworkSerialLink::purge(bool receive, bool transmit) {
    State& s = *s_;
    if (receive) {
        // The lock is released before the command is sent, because control() takes m itself. The
        // notification lets a reader that stopped at a full queue go on.
        std::lock_guard lock(s.m);
        s.rx.clear();
        s.rxStart = 0;
        s.cv.notify_all();
    }
    if (!receive && !transmit)
        return true;
    const std::uint8_t which = receive && transmit ? telnet::kPurgeBoth
                               : receive           ? telnet::kPurgeReceive
                                                   : telnet::kPurgeTransmit;
    return s.control(telnet::kPurgeData, which, false, QStringLiteral("purge of its queues"),
                     QStringLiteral("清空队列"));
}

std::int64_t NetworkSerialLink::read(char* buf, std::size_t maxLen, const SerialReadTimeouts& t) {
    State& s = *s_;
    if (maxLen == 0)
        return 0;
    // Created once, before the loop, so the total time runs from the start of the call and not
    // from each wait.
    const SerialReadDeadline deadline(t, maxLen, monotonicMs());
    std::size_t got = 0;
    std::unique_lock lock(s.m);
    for (;;) {
        // Collects over several rounds: with maxLen 10 and 4 bytes queued it takes 4 and waits; if
        // 8 more arrive it takes 6, returns 10 and leaves 2 queued.
        const auto take = std::min<std::size_t>(static_cast<std::size_t>(s.queued()), maxLen - got);
        if (take > 0) {
            std::memcpy(buf + got, s.rx.constData() + s.rxStart, take);
            s.rxStart += static_cast<qsizetype>(take);
            if (s.rxStart == s.rx.size()) {
                s.rx.clear();
                s.rxStart = 0;
            } else if (s.rxStart > kQueueLimit / 2) {
                s.rx.remove(0, s.rxStart);
                s.rxStart = 0;
            }
            got += take;
            s.cv.notify_all(); // room for the reader
            if (got == maxLen)
                return static_cast<std::int64_t>(got);
        }
        // Tested after the copy, so queued data is delivered before the loss is reported. A call
        // that already holds bytes returns them, and the next one gets -1.
        if (s.gone) {
            s.lastErrno.store(EIO);
            return got > 0 ? static_cast<std::int64_t>(got) : -1;
        }
        if (!deadline.waits() || s.interrupted.load())
            return static_cast<std::int64_t>(got);
        // No value means the time is up for what has been received so far; a negative one means
        // waiting without limit.
        const std::optional<int> timeoutMs = deadline.nextWaitMs(monotonicMs(), got);
        if (!timeoutMs)
            return static_cast<std::int64_t>(got);
        // Includes the loss and the interrupt, or a read without a limit would sleep through them.
        auto ready = [&] { return s.queued() > 0 || s.gone || s.interrupted.load(); };
        if (*timeoutMs < 0) {
            s.cv.wait(lock, ready);
        } else if (!s.cv.wait_for(lock, std::chrono::milliseconds(*timeoutMs), ready)) {
            return static_cast<std::int64_t>(got);
        }
    }
}

std::int64_t NetworkSerialLink::write(const char* buf, std::size_t len,
                                      const SerialWriteTimeouts& t) {
    State& s = *s_;
    {
        std::lock_guard lock(s.m);
        if (s.gone) {
            s.lastErrno.store(EIO);
            return -1;
        }
    }
    // For 100 bytes with a constant of 50 ms and 2 ms per byte the limit is 250 ms. The 64-bit
    // conversion keeps long writes from overflowing, and a total of 0 means no limit. The deadline
    // covers the whole call, including time spent waiting for the send lock.
    const std::uint64_t totalMs =
        std::uint64_t(t.totalConstantMs) + std::uint64_t(t.totalPerByteMs) * len;
    const std::uint64_t deadline = totalMs ? monotonicMs() + totalMs : 0;
    // Held for the entire write, so that a command from another thread cannot land in the middle
    // of an escaped sequence.
    std::lock_guard one(s.sendMutex);
    if (s.kind == NetworkPortKind::Rfc2217 && !s.sendOwedLocked(deadline))
        return -1;
    if (s.kind == NetworkPortKind::RawTcp) {
        const std::size_t sent = s.sendLocked(buf, len, deadline);
        return sent == 0 && s.lastErrno.load() == EIO ? -1 : static_cast<std::int64_t>(sent);
    }
    constexpr std::size_t kPiece = 16 * 1024;
    std::size_t done = 0;
    // Escapes piece by piece, so a large write needs no escaped copy of its full length: 40000
    // bytes go as 16384, 16384 and 7232.
    while (done < len) {
        const std::size_t piece = std::min(kPiece, len - done);
        const QByteArray wire = telnet::escapeData(buf + done, piece);
        const std::size_t sent =
            s.sendLocked(wire.constData(), static_cast<std::size_t>(wire.size()), deadline);
        if (sent < static_cast<std::size_t>(wire.size())) {
            // sent counts bytes on the wire, which escaping can make more than the caller's bytes,
            // so it is converted back before being added.
            done += telnet::dataBytesCarried(buf + done, piece, sent);
            // A broken connection is an error just when nothing was delivered; otherwise the
            // caller gets the count. A time-out returns the count too, even if it is 0.
            if (s.lastErrno.load() == EIO && done == 0)
                return -1;
            return static_cast<std::int64_t>(done);
        }
        done += piece;
    }
    return static_cast<std::int64_t>(done);
}

int NetworkSerialLink::bytesWaiting() const {
    std::lock_guard lock(s_->m);
    return static_cast<int>(std::min<qsizetype>(s_->queued(), 1 << 30));
}

bool NetworkSerialLink::waitReadable(int timeoutMs) {
    State& s = *s_;
    std::unique_lock lock(s.m);
    // Leaves out the lost connection on purpose. Data still queued makes it true at once, even
    // after a loss.
    auto ready = [&] { return s.queued() > 0 || s.interrupted.load(); };
    // A lost connection waits the whole time, as a hung-up device does, so that a reader that
    // finds nothing does not spin.
    if (timeoutMs < 0)
        s.cv.wait(lock, ready);
    else
        s.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    // Looks at the queue rather than at why the wait ended, so an interrupt with nothing queued
    // gives false.
    return s.queued() > 0;
}

SerialErrorState NetworkSerialLink::errorState() {
    SerialErrorState e;
    std::lock_guard lock(s_->m);
    e.deviceGone = s_->gone;
    e.inputQueue = static_cast<int>(std::min<qsizetype>(s_->queued(), 1 << 30));
    e.lastErrno = s_->lastErrno.load();
    return e;
}

void NetworkSerialLink::interrupt() {
    s_->interrupt();
}

} // namespace platform::detail
