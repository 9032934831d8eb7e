// The kit's own small files: special files and giant files are never read, and a full disk
// never leaves an emptied or half-written file behind.

#include "platform/small_file.h"

#include "tests/support/fixtures/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace platform;
using Status = SmallFileRead::Status;

namespace {

// True only when every byte was taken and flushed. QFile buffers its writes, so a lack of room may
// show up only at the flush.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// The marker keeps a file that cannot be opened from passing for an empty one.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SmallFile, OnlyRegularFilesWithinTheLimitAreReadAndNothingBlocks) {
    QTemporaryDir dir;
    const QString regular = dir.filePath("map.conf");
    // These are 18 bytes: 15 of text, a newline, 0xFF and a newline. 0xFF never occurs in UTF-8,
    // so the comparison below fails if the bytes are decoded on the way.
    ASSERT_TRUE(writeFile(regular, QByteArray("COM1=/dev/pts/3\n\xFF\n")));
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.conf");
    // The path in the folder is a link, so the expected NotRegular has to come from what the link
    // points to.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString large = dir.filePath("large.ini");
    // One byte over the limit of 100 used below; together with the 18-byte case it pins both sides
    // of the boundary.
    ASSERT_TRUE(writeFile(large, QByteArray(101, 'x')));

    struct Case {
        QString path;
        qint64 limit;
        Status status;
    } const cases[] = {
        {regular, kSmallFileLimit, Status::Read},
        {regular, 18, Status::Read}, // exactly at the limit
        {dir.filePath("absent.ini"), kSmallFileLimit, Status::Missing},
        {fifo, kSmallFileLimit, Status::NotRegular}, // opened for reading, it would block
        {zero, kSmallFileLimit, Status::NotRegular}, // read whole, it would never end
        {dir.path(), kSmallFileLimit, Status::NotRegular},
        {large, 100, Status::TooLarge},
    };
    for (const Case& c : cases) {
        const SmallFileRead read = readSmallFile(c.path, c.limit);
        EXPECT_EQ(read.status, c.status) << c.path.toStdString();
        // A missing file counts as usable although it has no bytes; only files that exist but were
        // refused do not.
        EXPECT_EQ(read.usable(), c.status == Status::Read || c.status == Status::Missing);
        if (c.status == Status::Read)
            EXPECT_EQ(read.bytes, QByteArray("COM1=/dev/pts/3\n\xFF\n"));
        else
            EXPECT_TRUE(read.bytes.isEmpty());
        // The description is empty exactly when the read is usable, so an absent file yields no
        // message.
        EXPECT_EQ(describeSmallFileRead(read).isEmpty(), read.usable()) << c.path.toStdString();
    }
}

TEST(SmallFile, ReplacingKeepsPermissionsFollowsLinksAndLeavesSpecialFilesAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("thermocfg.ini");
    ASSERT_TRUE(writeFile(path, "old"));
    // Owner-only access is narrower than the 0644 a new file gets under the common umask 022, so a
    // replacement that lost the old permissions would be noticed.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = dir.filePath("linked.ini");
    ASSERT_TRUE(QFile::link(path, link));

    // The result is 0 on success and an errno value otherwise, as the failing calls below show.
    EXPECT_EQ(replaceSmallFile(link, "new"), 0);
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink()); // the link still names the replaced file
    // Qt reports the rights of the current user besides those of the owner. The test owns the
    // file, so the User flags appear although only the Owner flags were set.
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(replaceSmallFile(dir.filePath("fresh.json"), ""), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("fresh.json")).isFile());

    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(replaceSmallFile(fifo, "x"), EINVAL);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    // Missing parent folders are reported, not created.
    EXPECT_EQ(replaceSmallFile(dir.filePath("no/such/folder.ini"), "x"), ENOENT);
    // Nothing but the files made here: no working copy is left behind.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"fifo.ini", "fresh.json", "linked.ini", "thermocfg.ini"}));
}

TEST(SmallFile, AFullDiskLeavesTheOldFileAsItWasAndSaysSo) {
    RUN_ON_SMALL_DISK();
    const QString folder = QString::fromStdString(testsupport::SmallDiskFolder());
    const QString path = folder + "/backup.json";
    const QByteArray old(852, 'o');
    ASSERT_TRUE(writeFile(path, old));
    // The old file must be in place before this, since there is no room for it afterwards.
    ASSERT_TRUE(testsupport::FillSmallDisk());

    // The old 852 bytes must survive in full: a replacement that emptied the file first would have
    // lost them by the time the disk proved full.
    EXPECT_EQ(replaceSmallFile(path, QByteArray(4000, 'n')), ENOSPC);
    EXPECT_EQ(contentOf(path), old);
    EXPECT_EQ(replaceSmallFile(folder + "/new.json", QByteArray(4000, 'n')), ENOSPC);
    EXPECT_FALSE(QFile::exists(folder + "/new.json"));
    // Hidden entries are listed too, so a leftover working copy with a dot name would show up
    // beside the filler.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({".fill", "backup.json"}));

    QFile::remove(folder + "/.fill"); // room again: the same call succeeds
    // Success on the same path shows that the earlier refusals came from the lack of room alone.
    EXPECT_EQ(replaceSmallFile(path, QByteArray(4000, 'n')), 0);
    EXPECT_EQ(contentOf(path), QByteArray(4000, 'n'));
}
