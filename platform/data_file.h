#pragma once
// A plain file on disk, as the terminal's capture and send-file paths use it: created anew or
// opened for reading, written whole, read at an offset, measured in 64-bit sizes. Move-only; the
// file closes with the object. One object is used by one thread at a time (its owner keeps it
// under a lock where two threads reach it).

#include <QString>

#include <optional>

namespace platform {

class DataFile {
public:
    DataFile() = default;
    ~DataFile();
    DataFile(DataFile&& other) noexcept;
    DataFile& operator=(DataFile&& other) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Read and write access, others may read; an existing file is emptied.
    static DataFile createAnew(const QString& path);
    // Read access; the file must exist.
    static DataFile openForReading(const QString& path);

    bool isOpen() const { return fd_ >= 0; }
    // The system's error number of the last failed call (the open included), 0 when none failed.
    int error() const { return error_; }

    // Writes every byte (a short write is continued). False on an error of the system.
    bool writeAll(const char* data, qint64 count);
    // Reads up to max bytes at offset; 0 at the end of the file, -1 on an error.
    qint64 readAt(qint64 offset, char* buffer, qint64 max);
    // The file's full size, or nothing when it cannot be taken.
    std::optional<qint64> size();
    // Whether the file still has a name in its folder (false once it has been removed: what is
    // written then reaches no file anybody can open).
    bool stillNamed();
    void close();

private:
    explicit DataFile(int fd, int error) : fd_(fd), error_(error) {}
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
