/*
 * Finds the lock holder by matching the device file's identity from stat() against the lines of
 * /proc/locks, then looks up that process's name.
 */
#include "platform/port_holder.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

std::optional<LockLine> parseLockLine(const QString& line) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; a waiter's line has "->" after the number.
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    // The "->" of a waiter would shift the process number from index 4 to 5 and the file from 5 to
    // 6.
    if (f.size() < 6 || f[1] == QStringLiteral("->"))
        return std::nullopt;
    const QStringList file = f[5].split(u':');
    bool ok[4] = {};
    LockLine out;
    out.pid = f[4].toLongLong(&ok[0]);
    if (file.size() != 3)
        return std::nullopt;
    // Device numbers are hexadecimal but the inode is decimal: "00:05:87" gives 0, 5 and 87.
    out.major = file[0].toUInt(&ok[1], 16);
    out.minor = file[1].toUInt(&ok[2], 16);
    out.inode = file[2].toULongLong(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || out.pid <= 0)
        return std::nullopt;
    return out;
}

std::optional<PortHolder> serialPortHolder(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    for (const QByteArray& raw : locks.readAll().split('\n')) {
        const auto lock = parseLockLine(QString::fromLatin1(raw));
        // An inode is unique only within its file system, hence the device numbers too. st_dev is
        // the file system that holds the node, not the serial device's own number.
        if (!lock || lock->inode != st.st_ino || lock->major != major(st.st_dev) ||
            lock->minor != minor(st.st_dev))
            continue;
        PortHolder holder{lock->pid, {}};
        // The process may end before this read; its number is still returned, with an empty name.
        QFile comm(QStringLiteral("/proc/%1/comm").arg(lock->pid));
        if (comm.open(QIODevice::ReadOnly))
            holder.program = QString::fromLocal8Bit(comm.readAll()).trimmed();
        return holder;
    }
    return std::nullopt;
}

} // namespace platform
