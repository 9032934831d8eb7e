#pragma once
// One serial device, opened exclusively: line settings, modem lines, time-outs, bytes waiting,
// error state, read, write, close. Shared by both tools (the configuration tool reaches it
// through the serial library table, the terminal's serial channel uses it directly).
//
// Exclusive means that a second opener is refused, another process included: the device gets
// an advisory lock (flock) and TIOCEXCL, because root passes TIOCEXCL. The line settings found
// at open are kept and put back at close.
//
// Threads: one thread may read while another writes; settings, modem lines and queries may be
// called from either. close() wakes a read or write that is waiting and waits until it has
// left, so no call ever touches a descriptor that has been closed.

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

enum class SerialOpenResult {
    Ok,
    Missing,      // no such device
    Busy,         // another program (or this one) holds it
    AccessDenied, // no permission
    NotSerial,    // the path is not a terminal device
    AlreadyOpen,  // this object already holds a device
    Cancelled,    // cancelOpen() gave the open up
    Failed,       // any other system error
};

enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };
enum class SerialFlowControl { None, RtsCts, XonXoff };

struct SerialLineSettings {
    std::uint32_t baudRate = 9600; // any rate; non-standard rates go through termios2
    int dataBits = 8;              // 5..8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One; // OneAndHalf only with 5 data bits
    SerialFlowControl flowControl = SerialFlowControl::None;
};

// True when the combination can be applied: data bits 5..8, a positive rate, 1.5 stop bits
// only with 5 data bits.
bool isValidLineSettings(const SerialLineSettings& s);

// How long read() waits, in the manner of the terminal's time-outs: total = constant +
// perByte * requested; once a byte has come, a silence longer than interval ends the read
// early. All zero: read() returns at once with what is waiting (it never blocks).
struct SerialReadTimeouts {
    std::uint32_t intervalMs = 0;
    std::uint32_t totalPerByteMs = 0;
    std::uint32_t totalConstantMs = 0;
};

// How long write() may take: constant + perByte * length; all zero waits without limit.
struct SerialWriteTimeouts {
    std::uint32_t totalPerByteMs = 0;
    std::uint32_t totalConstantMs = 0;
};

// What went wrong on the line since the last query (counters the driver keeps; devices
// without them, such as pseudo-terminals, report zero), and the queue state now.
struct SerialErrorState {
    bool deviceGone = false; // hang-up: the adapter was unplugged, or the peer closed
    std::uint32_t framingErrors = 0;
    std::uint32_t parityErrors = 0;
    std::uint32_t overrunErrors = 0; // hardware and buffer overruns
    std::uint32_t breaks = 0;
    int inputQueue = 0;  // bytes waiting to be read
    int outputQueue = 0; // bytes not yet sent
    int lastErrno = 0;   // errno of the last call that failed, 0 when none failed
};

// The input modem lines of a port: true while the line is asserted.
struct SerialModemLines {
    bool cts = false;
    bool dsr = false;
    bool dcd = false; // carrier detect
    bool ri = false;  // ring indicator
    bool operator==(const SerialModemLines&) const = default;
};

class SerialPort {
public:
    SerialPort();
    ~SerialPort(); // closes
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens path for reading and writing, exclusively, in raw mode (no echo, no line editing,
    // no character translation, CLOCAL and CREAD on), drops what was waiting in the queues.
    // The rate and framing are left as the device had them until apply() is called.
    //
    // A path of the form rfc2217://HOST:PORT or tcp://HOST:PORT opens a port of a device
    // server on the network instead (platform/network_port_address.h): the same calls work on
    // it, the line settings travel to the server over RFC 2217 (and are kept here only over raw
    // TCP, where they cannot be set), a lost connection reads as a hung-up device, and what went
    // wrong is recorded for the tools' messages (platform/network_port_problem.h). A host that
    // does not resolve, refuses or cannot be reached gives Missing; a server without line
    // control (RFC 2217 refused) NotSerial.
    SerialOpenResult open(const QString& path);
    // Gives up, from another thread, an open() that is under way or about to begin: its wait
    // for the server (the connect, the negotiation) ends at once with Cancelled and the port
    // stays closed; a name being resolved still has to be resolved first. Until close(), every
    // later open() is cancelled too and the calls on a port that opened meanwhile give up, so
    // a caller that cancels just as the open succeeds loses nothing but that port.
    void cancelOpen();
    bool isOpen() const;
    QString path() const;
    // Restores the settings found at open, releases the lock and closes. Safe to call twice.
    void close();

    // Applies the whole line setting; false (with errorState().lastErrno) when the device
    // refuses it or the combination is invalid (EINVAL). Nothing is half-applied on refusal of
    // an invalid combination.
    bool apply(const SerialLineSettings& settings);
    // The setting in force, read back from the device.
    std::optional<SerialLineSettings> settings() const;
    // The rate in force in bit/s (the output rate), or 0 when it cannot be read.
    std::uint32_t baudRate() const;
    // Flow control alone, with the two software directions separate.
    bool setFlowControl(bool rtsCts, bool xonXoffOutput, bool xonXoffInput);

    // Modem lines. A device without modem lines (a pseudo-terminal, some USB adapters) refuses
    // the request; that counts as success, as there is no line to set.
    bool setDtr(bool on);
    bool setRts(bool on);
    // Holds the line in the break state (TX held low) for ms milliseconds, then releases it;
    // returns when the break is over. A device that cannot send a break (a pseudo-terminal)
    // takes the request as done. False when the port is not open or the device refuses. A
    // remote port carries this as its break-on and break-off commands.
    bool sendBreak(int ms);
    // The input modem lines as they are now, or nullopt when the device cannot report them
    // (a pseudo-terminal, an adapter without the lines) or the port is not open. A remote port
    // answers with the state its peer last reported.
    std::optional<SerialModemLines> modemLines() const;

    void setReadTimeouts(const SerialReadTimeouts& t);
    SerialReadTimeouts readTimeouts() const;
    void setWriteTimeouts(const SerialWriteTimeouts& t);
    SerialWriteTimeouts writeTimeouts() const;

    // Reads up to maxLen bytes within the read time-outs. Returns the count (0 when nothing
    // came in time), or -1 when the port is not open or the device failed.
    std::int64_t read(char* buf, std::size_t maxLen);
    // Writes all bytes unless the write time-out passes first. Returns the count written
    // (less than len after a time-out), or -1 when the port is not open or the device failed.
    std::int64_t write(const char* buf, std::size_t len);

    // Bytes waiting in the input queue, or -1 when not open.
    int bytesWaiting() const;
    // Waits at most timeoutMs for bytes to read; returns at once when some wait, and when the
    // port is being closed. True when there are bytes to read. A hung-up device waits the whole
    // time (it stays "readable" for ever, so it must not make a reader spin).
    bool waitReadable(int timeoutMs);
    // Error counters since the last call, and queue state.
    SerialErrorState errorState();

private:
    SerialOpenResult openNetwork(const QString& address);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

const char* toString(SerialOpenResult r);

} // namespace platform
