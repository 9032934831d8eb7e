#include "platform/small_file.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

SmallFileRead refused(SmallFileRead::Status status, int error = 0) {
    SmallFileRead r;
    r.status = status;
    r.error = error;
    return r;
}

bool writeWhole(int fd, const char* data, qint64 count, int& error) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        count -= n;
    }
    return true;
}

// The file a name stands for: the target of a symbolic link, so that a linked settings file
// stays a link to the replaced file.
QByteArray targetOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    char resolved[PATH_MAX];
    if (::realpath(name.constData(), resolved))
        return QByteArray(resolved);
    return name;
}

std::atomic<unsigned> tempCounter{0};

} // namespace

SmallFileRead readSmallFile(const QString& path, qint64 limit) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening a FIFO or a device could block or act on it.
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? refused(SmallFileRead::Status::Missing)
                                                   : refused(SmallFileRead::Status::Failed, errno);
    if (!S_ISREG(st.st_mode))
        return refused(SmallFileRead::Status::NotRegular);
    if (st.st_size > limit)
        return refused(SmallFileRead::Status::TooLarge);

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(errno == ENOENT ? SmallFileRead::Status::Missing
                                       : SmallFileRead::Status::Failed,
                       errno);
    SmallFileRead r;
    // The name may have been given to something else in between: what is open decides.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(SmallFileRead::Status::NotRegular);
    }
    r.bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, limit)));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refused(SmallFileRead::Status::Failed, error);
        }
        if (n == 0)
            break;
        if (r.bytes.size() + n > limit) { // grew while being read
            ::close(fd);
            return refused(SmallFileRead::Status::TooLarge);
        }
        r.bytes.append(buffer, n);
    }
    ::close(fd);
    r.status = SmallFileRead::Status::Read;
    return r;
}

QString describeSmallFileRead(const SmallFileRead& read) {
    switch (read.status) {
    case SmallFileRead::Status::NotRegular:
        return QStringLiteral("not a regular file");
    case SmallFileRead::Status::TooLarge:
        return QStringLiteral("larger than %1 MB").arg(kSmallFileLimit / (1024 * 1024));
    case SmallFileRead::Status::Failed:
        return systemErrorText(read.error);
    default:
        return QString();
    }
}

int replaceSmallFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = targetOf(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return EINVAL;

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + ".new-" + QByteArray::number(::getpid()) + '-' +
               QByteArray::number(tempCounter.fetch_add(1));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int error = 0;
    bool ok = true;
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
        ok = false;
    }
    ok = ok && writeWhole(fd, bytes.constData(), bytes.size(), error);
    // Space a file system only takes at the flush (delayed allocation, a network file system)
    // shows up here or at the close.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return error != 0 ? error : EIO;
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // the new name on the disk too; a folder that cannot be flushed is no fault
        ::close(dir);
    }
    return 0;
}

} // namespace platform
