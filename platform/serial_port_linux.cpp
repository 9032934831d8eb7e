/*
 * Drives a serial device through termios and poll, or hands the same calls to a network link when
 * the port was opened from a network address. A port holds either a descriptor or a link, so each
 * device call first looks for the link, passes itself on if there is one, and otherwise works on
 * the descriptor. The descriptor is non-blocking: read and write try the call first and then wait
 * in poll, which also watches a wake descriptor. Opening and closing take the gate exclusively,
 * while calls that use the device hold it shared. A close must therefore wake the waiters before
 * it asks for the gate.
 */
#include "platform/serial_port.h"

#include "platform/network_port_address.h"
#include "platform/serial_port_network.h"
#include "platform/serial_read_deadline.h"
#include "platform/serial_termios2_linux.h"
#include "platform/telnet_com_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace platform {

namespace {

struct RateCode {
    std::uint32_t rate;
    speed_t code;
};

constexpr RateCode kStandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Looks the rate up among those with a termios constant. No value tells apply() to set the rate
// through termios2: 9600 gives B9600, while 250000 gives nullopt.
std::optional<speed_t> standardCode(std::uint32_t rate) {
    for (const auto& r : kStandardRates)
        if (r.rate == rate)
            return r.code;
    return std::nullopt;
}

// Milliseconds on a clock that does not jump when the wall clock is set, so only differences
// between two results mean anything. For example, 12 s and 345678901 ns give 12345.
std::uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Requests that a device without modem lines cannot carry out.
bool noModemLines(int err) {
    // Callers pass errno straight after the refused ioctl and treat a match as success; another
    // errno is reported as a failure.
    return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Polls with a zero time-out, so it never waits. POLLHUP and POLLERR are reported without being
// asked for; a poll that fails counts as not hung up.
bool hungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The device node was removed (an adapter unplugged, before or without a hang-up of its line).
bool nodeRemoved(int fd) {
    // An open descriptor keeps the inode alive after its name is deleted, so a link count of zero
    // shows that the node is gone.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

// A pseudo-terminal always carries 8 data bits without parity, whatever is asked for.
bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    // st_rdev is the device the node stands for; st_dev would give the file system that holds the
    // node.
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143; // Unix98 pty slaves
}

// Changes only the structure; the caller still has to write it with tcsetattr. Rate, character
// size, parity, stop bits and CRTSCTS stay as they were, but software flow control is cleared, so
// a caller that wants it must set it afterwards.
void makeRaw(termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                   IXANY | INPCK | IUCLC | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // CLOCAL makes the driver ignore the carrier line, so a cable without carrier detect still
    // works; CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~HUPCL; // leave the modem lines alone at close
    // With both at zero a read returns at once, giving 0 when nothing waits. SerialPort::read()
    // relies on this and does its waiting in poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

} // namespace

bool isValidLineSettings(const SerialLineSettings& s) {
    // The data bits range also guards apply(), which uses dataBits - 5 as an index into a table of
    // four sizes.
    if (s.baudRate == 0 || s.dataBits < 5 || s.dataBits > 8)
        return false;
    // One and a half stop bits exist only for 5 data bits, and 5 data bits take no two stop
    // bits: the UART would send one and a half where two were asked for.
    if (s.stopBits == SerialStopBits::OneAndHalf && s.dataBits != 5)
        return false;
    if (s.stopBits == SerialStopBits::Two && s.dataBits == 5)
        return false;
    return true;
}

const char* toString(SerialOpenResult r) {
    switch (r) {
    case SerialOpenResult::Ok:
        return "opened";
    case SerialOpenResult::Missing:
        return "no such device";
    case SerialOpenResult::Busy:
        return "device busy (held by another program)";
    case SerialOpenResult::AccessDenied:
        return "access denied";
    case SerialOpenResult::NotSerial:
        return "not a serial device";
    case SerialOpenResult::AlreadyOpen:
        return "already open";
    case SerialOpenResult::Cancelled:
        return "open cancelled";
    case SerialOpenResult::Failed:
        break;
    }
    // Reached for Failed, and for a value outside the enumeration.
    return "open failed";
}

// The state behind a port. Where locks nest, the gate comes first, then netMutex or writeMutex,
// and configMutex last; close() takes netMutex once before the gate too, but lets it go again
// before waiting for the gate.
struct SerialPort::Impl {
    // read and write hold it shared, close exclusively, so that the descriptor never goes
    // away under a call that uses it.
    mutable std::shared_mutex gate;
    std::mutex writeMutex;  // one writer at a time, so frames do not interleave
    std::mutex configMutex; // time-outs, counters and the kept settings
    // -1 while no local device is open. open() refuses when either fd or net is set, so the two
    // are never set together.
    int fd = -1;
    int wakeFd = -1; // readable while a close is under way, and from cancelOpen() to close()
    std::atomic<bool> openCancelled{false};
    // The settings found at open, which close() writes back; meaningful only while fd is open.
    termios original{};
    QString path;
    SerialReadTimeouts readTimeouts;
    SerialWriteTimeouts writeTimeouts;
    // The driver's counts at the last query, from which errorState() takes differences. Without
    // haveCounts the driver gave no counts at open and the error counters stay zero.
    serial_icounter_struct lastCounts{};
    bool haveCounts = false;
    // Atomic because a reader and a writer, both holding the gate shared, may record a failure at
    // the same time.
    std::atomic<int> lastErrno{0};
    // A port on the network instead of fd; set and reset under gate held exclusively and
    // netMutex, so that close() can interrupt it before it takes the gate.
    std::unique_ptr<detail::NetworkSerialLink> net;
    std::mutex netMutex;

    // Records the error and returns false, so that a failing call can end in one statement.
    bool fail(int err) {
        lastErrno.store(err);
        return false;
    }

    // Waits until fd is ready for events, the wake descriptor fires, or timeoutMs (-1 for
    // ever) passes. Returns the revents of fd, 0 on time-out, -1 when woken or on failure.
    int waitFor(short events, int timeoutMs) const {
        for (;;) {
            // If the wake descriptor could not be created it is -1, and poll skips negative
            // descriptors: the wait then works but cannot be woken.
            pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
            const int r = ::poll(p, 2, timeoutMs);
            if (r < 0 && errno == EINTR)
                continue;
            // The wake is tested before the port, so a close ends the wait even when data is ready
            // as well.
            if (r < 0 || (p[1].revents & POLLIN))
                return -1;
            // The result may hold POLLHUP, POLLERR or POLLNVAL though nobody asked for them, so
            // callers have to test for these as well.
            return r == 0 ? 0 : p[0].revents;
        }
    }
};

SerialPort::SerialPort() : d_(std::make_unique<Impl>()) {
    // Starts at count zero, which is not readable. Being non-blocking, the read that empties it in
    // close() cannot hang when another close has emptied it already.
    d_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SerialPort::~SerialPort() {
    // Must come before the wake descriptor is closed, because close() writes to it and then
    // empties it.
    close();
    if (d_->wakeFd >= 0)
        ::close(d_->wakeFd);
}

SerialOpenResult SerialPort::open(const QString& path) {
    // Held exclusively until the open has ended, a network connect included, so no other call sees
    // a half-opened port.
    std::unique_lock lock(d_->gate);
    if (d_->fd >= 0 || d_->net)
        return SerialOpenResult::AlreadyOpen;
    if (d_->openCancelled.load())
        return SerialOpenResult::Cancelled;
    if (isNetworkPortAddress(path))
        return openNetwork(path);
    const QByteArray p = path.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // instead of blocking. O_NOCTTY keeps the device from becoming the controlling terminal, and
    // O_CLOEXEC keeps it out of programs started later.
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because later calls may change errno.
        const int err = errno;
        d_->lastErrno.store(err);
        switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return SerialOpenResult::Missing;
        case EBUSY: // TIOCEXCL of another opener
            return SerialOpenResult::Busy;
        case EACCES:
        case EPERM:
        case EROFS:
            return SerialOpenResult::AccessDenied;
        default:
            return SerialOpenResult::Failed;
        }
    }
    // Ends an open that failed after the descriptor was obtained. The error comes in by value, so
    // closing cannot overwrite it, and closing also drops the advisory lock.
    auto giveUp = [&](SerialOpenResult r, int err) {
        ::close(fd);
        d_->lastErrno.store(err);
        return r;
    };
    if (!isatty(fd))
        return giveUp(SerialOpenResult::NotSerial, ENOTTY);
    // The advisory lock refuses a second opener even when it runs as root (which passes
    // TIOCEXCL); TIOCEXCL refuses programs that do not take the lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return giveUp(errno == EWOULDBLOCK ? SerialOpenResult::Busy : SerialOpenResult::Failed,
                      errno);
    ioctl(fd, TIOCEXCL);
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return giveUp(SerialOpenResult::NotSerial, errno);
    // Must be copied before makeRaw() changes t, or close() would put the raw settings back
    // instead of those found.
    d_->original = t;
    makeRaw(t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        const int err = errno;
        ioctl(fd, TIOCNXCL);
        return giveUp(SerialOpenResult::Failed, err);
    }
    // Drops bytes that arrived under the earlier settings, before the port is handed to the
    // caller.
    tcflush(fd, TCIOFLUSH);
    {
        // Takes the starting counts, so that errors from before this open are not reported as new.
        std::lock_guard cfg(d_->configMutex);
        d_->haveCounts = ioctl(fd, TIOCGICOUNT, &d_->lastCounts) == 0;
    }
    // Set only when every step has succeeded; a failed open leaves the object closed and ready for
    // another try.
    d_->fd = fd;
    d_->path = path;
    d_->lastErrno.store(0);
    return SerialOpenResult::Ok;
}

// Runs with the gate held exclusively by open(). The link gets the wake descriptor, so
// cancelOpen() or close() can end its wait; result and err carry the reason when no link comes
// back.
SerialOpenResult SerialPort::openNetwork(const QString& address) {
    SerialOpenResult result = SerialOpenResult::Failed;
    int err = 0;
    auto link = detail::NetworkSerialLink::open(address, d_->wakeFd, &result, &err);
    d_->lastErrno.store(err);
    if (!link)
        return result;
    // Taken only to hand the link over, not during the connect, because close() needs this lock
    // before it waits for the gate.
    std::lock_guard net(d_->netMutex);
    d_->net = std::move(link);
    d_->path = address;
    return SerialOpenResult::Ok;
}

// Takes no lock: open() holds the gate during its whole wait, so a cancel that asked for the gate
// would wait for the very open it should end.
void SerialPort::cancelOpen() {
    // The wake descriptor ends the connect, and the link's reader (which watches it too) ends
    // the negotiation's waits; the flag covers an open that has not begun to wait yet.
    d_->openCancelled.store(true);
    if (d_->wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(d_->wakeFd, &one, sizeof one);
    }
}

bool SerialPort::isOpen() const {
    std::shared_lock lock(d_->gate);
    return d_->fd >= 0 || d_->net;
}

QString SerialPort::path() const {
    std::shared_lock lock(d_->gate);
    return d_->path;
}

// The order matters. Waiting calls hold the gate shared, so they must be woken and the link
// interrupted first, or the exclusive lock would wait as long as they do. A close during an open
// waits for that open to end and then closes what it opened.
void SerialPort::close() {
    if (d_->wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(d_->wakeFd, &one, sizeof one);
    }
    {
        std::lock_guard net(d_->netMutex);
        if (d_->net)
            d_->net->interrupt();
    }
    std::unique_lock lock(d_->gate);
    if (d_->net) {
        std::lock_guard net(d_->netMutex);
        d_->net.reset();
        d_->path.clear();
    }
    if (d_->fd >= 0) {
        // Restored while the lock is still held, so that the next opener cannot have its own
        // settings overwritten by this.
        tcsetattr(d_->fd, TCSANOW, &d_->original);
        ioctl(d_->fd, TIOCNXCL);
        flock(d_->fd, LOCK_UN);
        ::close(d_->fd);
        // Makes a second close() skip this block.
        d_->fd = -1;
        d_->path.clear();
    }
    if (d_->wakeFd >= 0) {
        // One read takes the whole count and sets it to zero. After cancelOpen() and close() have
        // each added 1, it reads 2 and the descriptor is quiet again; left readable, it would end
        // every later wait at once.
        std::uint64_t v = 0;
        [[maybe_unused]] const auto n = ::read(d_->wakeFd, &v, sizeof v);
    }
    // Cleared under the gate, after which open() is possible again.
    d_->openCancelled.store(false);
}

// Reads the current settings, changes them, writes them and reads them back to see what the device
// took. Flow control is part of the whole: what setFlowControl() set before is replaced by
// s.flowControl, which is why sioIoctl() puts its mask back afterwards.
bool SerialPort::apply(const SerialLineSettings& s) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->apply(s);
    const int fd = d_->fd;
    if (fd < 0)
        return d_->fail(EBADF);
    // Checked before the device is touched, so an invalid combination changes nothing.
    if (!isValidLineSettings(s))
        return d_->fail(EINVAL);
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return d_->fail(errno);
    makeRaw(t);
    // Cleared first because the bits are only added below; CSIZE is a field of several bits, and
    // an old size would mix with the new one.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // For example, 7 data bits pick sizes[2], which is CS7.
    t.c_cflag |= sizes[s.dataBits - 5];
    switch (s.parity) {
    case SerialParity::None:
        break;
    case SerialParity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case SerialParity::Even:
        t.c_cflag |= PARENB;
        break;
    case SerialParity::Mark:
        // CMSPAR makes the parity bit constant, and PARODD then chooses its value: set for mark,
        // clear for space.
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SerialParity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (s.stopBits != SerialStopBits::One)
        t.c_cflag |= CSTOPB; // at 5 data bits the UART sends one and a half
    if (s.flowControl == SerialFlowControl::RtsCts)
        t.c_cflag |= CRTSCTS;
    if (s.flowControl == SerialFlowControl::XonXoff)
        t.c_iflag |= IXON | IXOFF;
    const auto code = standardCode(s.baudRate);
    // A rate without a constant gets B38400 for the moment, so that tcsetattr has a valid code;
    // the real rate follows below.
    cfsetispeed(&t, code.value_or(B38400));
    cfsetospeed(&t, code.value_or(B38400));
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return d_->fail(errno);
    // Has to come after tcsetattr, which would otherwise overwrite the rate with the B38400 set
    // above.
    if (!code) {
        if (const int err = detail::setBaudTermios2(fd, s.baudRate); err != 0)
            return d_->fail(err);
    }
    // tcsetattr succeeds when any part was taken; check that the framing was.
    termios back{};
    if (tcgetattr(fd, &back) != 0)
        return d_->fail(errno);
    tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    // A pseudo-terminal asked for 7 data bits and even parity reads back 8 and none, so those bits
    // are left out of the comparison; the other framing bits still count.
    if (isPseudoTerminal(fd))
        framing &= ~(CSIZE | PARENB);
    if ((back.c_cflag & framing) != (t.c_cflag & framing))
        return d_->fail(EINVAL);
    return true;
}

// Turns the device's flags back into the structure, the reverse of apply().
std::optional<SerialLineSettings> SerialPort::settings() const {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->settings();
    termios t{};
    if (d_->fd < 0 || tcgetattr(d_->fd, &t) != 0)
        return std::nullopt;
    SerialLineSettings s;
    // Read through termios2 because the termios code cannot express a non-standard rate.
    s.baudRate = detail::readBaudTermios2(d_->fd);
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = SerialParity::None;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? SerialParity::Mark : SerialParity::Space;
    else
        s.parity = (t.c_cflag & PARODD) ? SerialParity::Odd : SerialParity::Even;
    if (t.c_cflag & CSTOPB)
        s.stopBits = s.dataBits == 5 ? SerialStopBits::OneAndHalf : SerialStopBits::Two;
    // The structure holds one kind of flow control, so RTS/CTS wins when both are on, and either
    // software direction alone reads as XonXoff.
    if (t.c_cflag & CRTSCTS)
        s.flowControl = SerialFlowControl::RtsCts;
    else if (t.c_iflag & (IXON | IXOFF))
        s.flowControl = SerialFlowControl::XonXoff;
    return s;
}

std::uint32_t SerialPort::baudRate() const {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->baudRate();
    return d_->fd < 0 ? 0 : detail::readBaudTermios2(d_->fd);
}

// Changes only the flow-control bits of the settings in force, so rate and framing stay. IXON lets
// the peer stop our output; IXOFF lets the driver stop the peer when the input fills up.
bool SerialPort::setFlowControl(bool rtsCts, bool xonXoffOutput, bool xonXoffInput) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->setFlowControl(rtsCts, xonXoffOutput, xonXoffInput);
    termios t{};
    if (d_->fd < 0)
        return d_->fail(EBADF);
    if (tcgetattr(d_->fd, &t) != 0)
        return d_->fail(errno);
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (rtsCts)
        t.c_cflag |= CRTSCTS;
    if (xonXoffOutput)
        t.c_iflag |= IXON;
    if (xonXoffInput)
        t.c_iflag |= IXOFF;
    if (tcsetattr(d_->fd, TCSANOW, &t) != 0)
        return d_->fail(errno);
    return true;
}

namespace {
// Sets or clears just the one line given, leaving the other as it is. The caller holds the gate
// shared, so fd stays valid throughout.
bool setModemLine(int fd, int line, bool on, std::atomic<int>& lastErrno) {
    if (fd < 0) {
        lastErrno.store(EBADF);
        return false;
    }
    int bits = line;
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 || noModemLines(errno))
        return true;
    lastErrno.store(errno);
    return false;
}
} // namespace

bool SerialPort::setDtr(bool on) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->setDtr(on);
    return setModemLine(d_->fd, TIOCM_DTR, on, d_->lastErrno);
}

bool SerialPort::setRts(bool on) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->setRts(on);
    return setModemLine(d_->fd, TIOCM_RTS, on, d_->lastErrno);
}

// Starts the break, sleeps without the gate and ends the break under a fresh lock. A negative ms
// counts as zero.
bool SerialPort::sendBreak(int ms) {
    {
        std::shared_lock lock(d_->gate);
        if (d_->net) {
            // A remote port: the server is asked to hold its line in break (no answer awaited).
            if (!d_->net->setBreak(true))
                return false;
        } else if (d_->fd < 0) {
            d_->lastErrno.store(EBADF);
            return false;
        } else if (ioctl(d_->fd, TIOCSBRK) != 0 && !noModemLines(errno))
            return d_->fail(errno);
    }
    // The gate is not held while the line is in break, so that a close is not held back.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
    // The port may have been closed during the sleep, so link and descriptor are looked at anew
    // and nothing is carried over from the first lock.
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->setBreak(false);
    if (d_->fd < 0)
        return true; // the close ended the break
    if (ioctl(d_->fd, TIOCCBRK) != 0 && !noModemLines(errno))
        return d_->fail(errno);
    return true;
}

std::optional<SerialModemLines> SerialPort::modemLines() const {
    std::shared_lock lock(d_->gate);
    if (d_->net) {
        // The state the server last reported; none before its first report (or on raw TCP).
        const std::optional<std::uint8_t> state = d_->net->modemState();
        if (!state)
            return std::nullopt;
        SerialModemLines lines;
        lines.cts = (*state & telnet::kModemClearToSend) != 0;
        lines.dsr = (*state & telnet::kModemDataSetReady) != 0;
        lines.dcd = (*state & telnet::kModemCarrierDetect) != 0;
        lines.ri = (*state & telnet::kModemRingIndicator) != 0;
        return lines;
    }
    int bits = 0;
    // A device that cannot report its lines gives no value and leaves lastErrno alone.
    if (d_->fd < 0 || ioctl(d_->fd, TIOCMGET, &bits) != 0)
        return std::nullopt;
    SerialModemLines lines;
    lines.cts = (bits & TIOCM_CTS) != 0;
    lines.dsr = (bits & TIOCM_DSR) != 0;
    lines.dcd = (bits & TIOCM_CAR) != 0;
    lines.ri = (bits & TIOCM_RNG) != 0;
    return lines;
}

// Needs no gate, so it can be called while a read waits. read() copies the time-outs when it
// starts, so a change counts from the next read.
void SerialPort::setReadTimeouts(const SerialReadTimeouts& t) {
    std::lock_guard cfg(d_->configMutex);
    d_->readTimeouts = t;
}

SerialReadTimeouts SerialPort::readTimeouts() const {
    std::lock_guard cfg(d_->configMutex);
    return d_->readTimeouts;
}

void SerialPort::setWriteTimeouts(const SerialWriteTimeouts& t) {
    std::lock_guard cfg(d_->configMutex);
    d_->writeTimeouts = t;
}

SerialWriteTimeouts SerialPort::writeTimeouts() const {
    std::lock_guard cfg(d_->configMutex);
    return d_->writeTimeouts;
}

std::int64_t SerialPort::read(char* buf, std::size_t maxLen) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->read(buf, maxLen, readTimeouts());
    const int fd = d_->fd;
    if (fd < 0) {
        d_->lastErrno.store(EBADF);
        return -1;
    }
    if (maxLen == 0)
        return 0;
    // Fixed once at the start, so the total covers the whole call and does not begin again with
    // each piece that arrives.
    const detail::SerialReadDeadline deadline(readTimeouts(), maxLen, monotonicMs());
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf + got, maxLen - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            if (got == maxLen)
                return static_cast<std::int64_t>(got);
            // Tries again at once for bytes that came meanwhile. With maxLen 100 and 60 bytes
            // waiting, the first pass takes 60 and the next finds nothing and goes on to the
            // time-outs.
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            d_->lastErrno.store(errno);
            // Bytes already read are not lost to an error: their count is returned, and -1 is
            // given only when there are none.
            return got > 0 ? static_cast<std::int64_t>(got) : -1;
        }
        // A raw terminal read gives 0 both for "nothing waiting" and after a hang-up; poll
        // tells them apart.
        if (!deadline.waits()) {
            if (hungUp(fd)) {
                d_->lastErrno.store(EIO);
                return got > 0 ? static_cast<std::int64_t>(got) : -1;
            }
            return static_cast<std::int64_t>(got);
        }
        // Nothing waiting: wait for more within what is left of the time-outs.
        const std::optional<int> timeoutMs = deadline.nextWaitMs(monotonicMs(), got);
        if (!timeoutMs)
            return static_cast<std::int64_t>(got);
        const int ready = d_->waitFor(POLLIN, *timeoutMs);
        if (ready <= 0)
            return static_cast<std::int64_t>(got); // time-out or closing
        if (ready & (POLLHUP | POLLERR | POLLNVAL)) {
            d_->lastErrno.store(EIO);
            return got > 0 ? static_cast<std::int64_t>(got) : -1;
        }
    }
}

bool SerialPort::waitReadable(int timeoutMs) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->waitReadable(timeoutMs);
    if (d_->fd < 0)
        return false;
    const int ready = d_->waitFor(POLLIN, timeoutMs);
    // A hung-up terminal polls readable (with POLLHUP) for ever; the caller has just found
    // nothing to read, so it waits out the time instead.
    if (ready > 0 && (ready & (POLLHUP | POLLERR | POLLNVAL))) {
        // Watches the wake descriptor alone, so the hung-up device cannot end the wait but a close
        // still does.
        pollfd wake{d_->wakeFd, POLLIN, 0};
        ::poll(&wake, 1, timeoutMs);
        return false;
    }
    return ready > 0;
}

std::int64_t SerialPort::write(const char* buf, std::size_t len) {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->write(buf, len, writeTimeouts());
    // Held for the whole write, waits included, so a second writer starts only after the first has
    // finished or given up.
    std::lock_guard one(d_->writeMutex);
    const int fd = d_->fd;
    if (fd < 0) {
        d_->lastErrno.store(EBADF);
        return -1;
    }
    const SerialWriteTimeouts t = writeTimeouts();
    // Computed in 64 bits so that the product cannot wrap at 32. A constant of 500 and 2 per byte
    // for 100 bytes give 700 ms; a total of zero means no limit.
    const std::uint64_t totalMs =
        std::uint64_t(t.totalConstantMs) + std::uint64_t(t.totalPerByteMs) * len;
    const std::uint64_t start = monotonicMs();
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd, buf + done, len - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            d_->lastErrno.store(errno);
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        // -1 makes poll wait without limit. The time is checked only when the device takes no more
        // bytes, so a write that never has to wait cannot time out.
        int timeoutMs = -1;
        if (totalMs > 0) {
            const std::uint64_t elapsed = monotonicMs() - start;
            if (elapsed >= totalMs)
                break;
            // The cap keeps the remaining time within the range of int.
            timeoutMs = static_cast<int>(std::min<std::uint64_t>(totalMs - elapsed, 1u << 30));
        }
        const int ready = d_->waitFor(POLLOUT, timeoutMs);
        if (ready <= 0)
            break;
        // When the device is also reported writable, the loop goes back to write(), which then
        // gives the exact error.
        if ((ready & (POLLHUP | POLLERR)) && !(ready & POLLOUT)) {
            d_->lastErrno.store(EIO);
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
    }
    // Tells a short count from a full one in errorState(); a wait ended by the wake descriptor is
    // recorded in the same way.
    if (done < len)
        d_->lastErrno.store(ETIMEDOUT);
    return static_cast<std::int64_t>(done);
}

int SerialPort::bytesWaiting() const {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->bytesWaiting();
    int n = 0;
    if (d_->fd < 0 || ioctl(d_->fd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

SerialErrorState SerialPort::errorState() {
    std::shared_lock lock(d_->gate);
    if (d_->net)
        return d_->net->errorState();
    SerialErrorState s;
    // Reading it does not clear it; a successful open does.
    s.lastErrno = d_->lastErrno.load();
    const int fd = d_->fd;
    if (fd < 0) {
        s.deviceGone = true;
        return s;
    }
    s.deviceGone = hungUp(fd) || nodeRemoved(fd);
    // A refused query leaves the queue count at its initial zero.
    ioctl(fd, FIONREAD, &s.inputQueue);
    ioctl(fd, TIOCOUTQ, &s.outputQueue);
    // Held from reading the counts to storing them, or two callers could report the same errors
    // twice.
    std::lock_guard cfg(d_->configMutex);
    serial_icounter_struct now{};
    if (d_->haveCounts && ioctl(fd, TIOCGICOUNT, &now) == 0) {
        // If the driver's count went from 7 to 10, this reports 3, and the next query reports 0
        // unless more have come.
        s.framingErrors = static_cast<std::uint32_t>(now.frame - d_->lastCounts.frame);
        s.parityErrors = static_cast<std::uint32_t>(now.parity - d_->lastCounts.parity);
        s.overrunErrors = static_cast<std::uint32_t>(now.overrun - d_->lastCounts.overrun) +
                          static_cast<std::uint32_t>(now.buf_overrun - d_->lastCounts.buf_overrun);
        s.breaks = static_cast<std::uint32_t>(now.brk - d_->lastCounts.brk);
        d_->lastCounts = now;
    }
    return s;
}

} // namespace platform
