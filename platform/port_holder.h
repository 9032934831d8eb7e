#pragma once
// Which program holds a serial device open, where the system tells: the owner of the lock that
// every opener of this kit (and most serial programs) takes on the device.

#include <QString>

#include <optional>

namespace platform {

struct PortHolder {
    qint64 pid = 0;
    QString program; // the process's own name ("thermocfg"), empty when it cannot be read
};

// The process that holds the lock on the device at path, or nothing when no lock is held or
// the system does not tell.
std::optional<PortHolder> serialPortHolder(const QString& path);

// Reads one line of the system's table of file locks: the holder's process and the lock's
// file as (device number as "major:minor" in hexadecimal, inode). Nothing for a waiter's line or
// a line of another form.
struct LockLine {
    qint64 pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    quint64 inode = 0;
};
std::optional<LockLine> parseLockLine(const QString& line);

} // namespace platform
