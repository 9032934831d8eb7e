#pragma once
// A pseudo-terminal for a program that plays a serial device: the program holds the master
// side, other programs open the slave path as if it were a serial port. The slave side is
// kept open as well, so the master never sees a hang-up when a client closes the port, and so
// that the line settings the client gave the port can be read back.

#include "platform/serial_port.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair in raw mode at 9600 bit/s; false when the system refuses.
    bool open();
    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    void close();

    // Waits up to timeoutMs for bytes written by the client; returns what came (may be
    // empty). Returns early, empty, when a signal interrupts the wait.
    QByteArray read(int timeoutMs);
    // Writes all bytes, one every charTimeUs microseconds (0: all at once), on a schedule
    // that does not drift. False when the pair failed.
    bool write(const QByteArray& bytes, std::uint32_t charTimeUs = 0);

    // The line settings the client gave the port (rate, stop bits; a pseudo-terminal keeps
    // no data bits or parity of its own).
    std::optional<SerialLineSettings> lineSettings() const;

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

} // namespace platform
