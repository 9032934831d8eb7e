/*
 * Wraps one POSIX file descriptor, with -1 standing for closed. Both factories return an object
 * even when the open fails, so callers check isOpen() and find the errno kept beside the
 * descriptor. Reads carry their own offset and leave the write position alone, so writing on and
 * reading back can be mixed on one object.
 */
#include "platform/data_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

DataFile::~DataFile() {
    close();
}

DataFile::DataFile(DataFile&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    // The source must give up its descriptor, or both destructors would close the same number.
    other.fd_ = -1;
}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

DataFile DataFile::createAnew(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return DataFile(fd, fd < 0 ? errno : 0);
}

DataFile DataFile::openForReading(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return DataFile(fd, fd < 0 ? errno : 0);
}

bool DataFile::writeAll(const char* data, qint64 count) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    while (count > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it and the loop ends.
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        // After 300 of 1000 bytes, data moves on by 300 and count becomes 700 for the next write.
        data += n;
        count -= n;
    }
    return true;
}

qint64 DataFile::readAt(qint64 offset, char* buffer, qint64 max) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, static_cast<size_t>(max), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        return n;
    }
}

std::optional<qint64> DataFile::size() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return std::nullopt;
    }
    return static_cast<qint64>(st.st_size);
}

bool DataFile::stillNamed() {
    struct stat st {};
    // A device (as /dev/null) has its name whatever its link count says.
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && (st.st_nlink > 0 || !S_ISREG(st.st_mode));
}

void DataFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace platform
