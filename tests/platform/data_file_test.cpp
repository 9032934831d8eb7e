/*
 * Runs DataFile against real files in a temporary folder, which goes away with each test. What is
 * written through one handle is read back through another, so the checks see the file itself and
 * not the writer's own state. Failed opens, reads and writes are told apart by return value and by
 * errno number, and offsets are tried past the 32-bit range.
 */
#include "platform/data_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A failed open gives a marker text, so it cannot pass for an empty file.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(DataFile, CreatingEmptiesAnExistingFileAndAnyPathLengthWorks) {
    QTemporaryDir dir;
    // Far beyond 63 characters, in folders with Chinese names.
    QString folder = dir.path();
    for (int i = 0; i < 6; ++i)
        folder += QStringLiteral("/采集文件夹_%1_abcdefghijklmnopqrstuvwxyz").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/记录.txt");
    ASSERT_GT(path.size(), 200);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents that must go");
    }
    DataFile file = DataFile::createAnew(path);
    ASSERT_TRUE(file.isOpen()) << file.error();
    EXPECT_EQ(file.size(), 0);
    // The length is given explicitly because the data starts with a NUL byte, at which a C string
    // would end.
    ASSERT_TRUE(file.writeAll("\x00\r\n\xFF", 4));
    EXPECT_TRUE(file.stillNamed());
    EXPECT_EQ(contentOf(path), QByteArray("\x00\r\n\xFF", 4));

    DataFile reading = DataFile::openForReading(path);
    ASSERT_TRUE(reading.isOpen());
    char buffer[8] = {};
    // Only three of the four bytes lie at or after offset 1, so a request for eight returns 3. At
    // offset 4, the end, the count is 0, which differs from the -1 of a failed read.
    EXPECT_EQ(reading.readAt(1, buffer, 8), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "\r\n\xFF");
    EXPECT_EQ(reading.readAt(4, buffer, 8), 0);

    // Removing the path takes away only the name; the handle in file is still open.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(file.stillNamed());
}

TEST(DataFile, FailuresCarryTheSystemsErrorNumber) {
    QTemporaryDir dir;
    DataFile missing = DataFile::openForReading(dir.filePath("missing.txt"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_FALSE(DataFile::createAnew(dir.filePath("no/such/folder.txt")).isOpen());
    char byte = 0;
    EXPECT_EQ(missing.readAt(0, &byte, 1), -1);
    EXPECT_FALSE(missing.writeAll("x", 1));
    EXPECT_FALSE(missing.size().has_value());

    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    // On Linux this device opens normally and fails writes with ENOSPC, so a full disk is met
    // without filling one.
    DataFile full = DataFile::createAnew("/dev/full");
    ASSERT_TRUE(full.isOpen());
    EXPECT_TRUE(full.stillNamed()); // a device keeps its name
    EXPECT_FALSE(full.writeAll("data", 4));
    EXPECT_EQ(full.error(), ENOSPC);
}

// 2 GiB and more: the size and the offsets are not cut to 32 bits.
TEST(DataFile, SizesAndOffsetsBeyondFourGibibytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.bin");
    // 4294967303 bytes; cut to 32 bits this would be 7.
    const qint64 size = (qint64{1} << 32) + 7;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!f.resize(size - 3))
            GTEST_SKIP() << "the file system takes no sparse file of 4 GiB";
        f.seek(size - 3);
        f.write("end");
    }
    DataFile file = DataFile::openForReading(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), size);
    char buffer[4] = {};
    EXPECT_EQ(file.readAt(size - 3, buffer, 4), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "end");
}
