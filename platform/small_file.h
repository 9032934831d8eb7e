#pragma once
// The kit's own small files (settings, the serial device map, the simulator's state, a dumped
// configuration) read and replaced whole, so that a special file in their place or a full disk
// never hangs a program, exhausts its memory or leaves an emptied file behind.

#include "platform/system_error.h"
#include <QByteArray>
#include <QString>

namespace platform {

// More than this is not a file the kit wrote: it is refused, not read.
inline constexpr qint64 kSmallFileLimit = 16 * 1024 * 1024;

struct SmallFileRead {
    enum class Status {
        Read,       // bytes holds the whole file
        Missing,    // there is no file of that name
        NotRegular, // a FIFO, a device, a folder: never opened for reading
        TooLarge,   // larger than the limit
        Failed,     // the system refused (error holds its error number)
    };
    Status status = Status::Missing;
    QByteArray bytes;
    int error = 0;

    bool ok() const { return status == Status::Read; }
    // Missing or read: what a reader that starts from defaults takes as normal.
    bool usable() const { return status == Status::Read || status == Status::Missing; }
};

// Reads a regular file whole, opened without blocking; at most limit bytes.
SmallFileRead readSmallFile(const QString& path, qint64 limit = kSmallFileLimit);

// Why a read was refused, for a message ("a FIFO, not a regular file", "larger than 16 MB", the
// system's text); empty for a read or a missing file.
QString describeSmallFileRead(const SmallFileRead& read);

// Replaces the file with bytes: they go to a new file beside it, every write and the flush to
// the disk are checked, and only then it takes the old one's name (its permissions too). On any
// failure the old file stays as it was and the new one is removed. A symbolic link is followed,
// so the file it names is replaced. Returns 0, or the system's error number (EINVAL when the
// name is taken by something that is not a regular file).
int replaceSmallFile(const QString& path, const QByteArray& bytes);

} // namespace platform
