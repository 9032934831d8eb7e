/*
 * Saves settings and loads them back, and puts absent, damaged, oversized and special files where
 * the settings file belongs. The tests call the store's free functions and then look at the INI
 * file itself, so a refused save is judged both by its result and by what is left on disk. Files
 * are found through settingsFolder(), and the full-disk test points XDG_CONFIG_HOME elsewhere
 * before its first save.
 */
#include "platform/settings_store.h"

#include "tests/support/fixtures/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace platform;

TEST(SettingsStore, AbsentKeyGivesDefaultAndSavedValueSurvives) {
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort", "x"), "x");
    saveSetting("thermocfg", "Config", "ComPort", "3");
    saveSetting("thermocfg", "Config", "Baudrate", "5");
    // Baudrate was saved after ComPort, so this also shows that a later save keeps the keys
    // already in the file.
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort"), "3");
    EXPECT_EQ(loadSetting("thermocfg", "Config", "Baudrate"), "5");
    // Each application has a file of its own, inside the isolated test folder.
    EXPECT_TRUE(QFile::exists(settingsFolder() + "/thermocfg.ini"));
    EXPECT_EQ(loadSetting("other", "Config", "ComPort", "none"), "none");
}

namespace {
QString iniOf(const QString& app) {
    return platform::settingsFolder() + "/" + app + ".ini";
}
} // namespace

TEST(SettingsStore, AFifoOrAGiantFileIsNotReadNorReplacedAndDefaultsApply) {
    QDir().mkpath(settingsFolder());
    // mkfifo fails with EEXIST when the path is taken, so linkterm must have no settings file yet.
    ASSERT_EQ(::mkfifo(QFile::encodeName(iniOf("linkterm")).constData(), 0600), 0);
    // Opening the FIFO for reading would wait for a writer for ever.
    EXPECT_EQ(loadSetting("linkterm", "Terminal", "TextEncoding", "d"), "d");
    EXPECT_FALSE(saveSetting("linkterm", "Terminal", "TextEncoding", "UTF-8"));
    // A save that renamed a new file over the FIFO would make this a regular file.
    EXPECT_FALSE(QFileInfo(iniOf("linkterm")).isFile());

    {
        QFile giant(iniOf("thermocfg"));
        ASSERT_TRUE(giant.open(QIODevice::WriteOnly));
        // A valid entry stands at the front: reading even the start of the file would give 7, so
        // the default 0 below shows that the file was refused as a whole.
        giant.write("[Config]\nComPort=7\n");
        ASSERT_TRUE(giant.resize(64 * 1024 * 1024)); // sparse: no disk space taken
    }
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort", "0"), "0");
    EXPECT_FALSE(saveSetting("thermocfg", "Config", "ComPort", "3"));
    EXPECT_EQ(QFileInfo(iniOf("thermocfg")).size(), 64 * 1024 * 1024);
}

TEST(SettingsStore, AFullDiskKeepsTheSettingsThatWereSaved) {
    RUN_ON_SMALL_DISK();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(testsupport::SmallDiskFolder()));
    ASSERT_TRUE(saveSetting("thermocfg", "Config", "ComPort", "3"));
    ASSERT_TRUE(saveSetting("thermocfg", "Config", "Baudrate", "5"));
    const QByteArray before = [] {
        QFile f(iniOf("thermocfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The disk is filled only after both saves; the value that is then refused is no longer than
    // the one it would replace.
    ASSERT_TRUE(testsupport::FillSmallDisk());
    EXPECT_FALSE(saveSetting("thermocfg", "Config", "ComPort", "4"));
    QFile f(iniOf("thermocfg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort"), "3");
    EXPECT_EQ(loadSetting("thermocfg", "Config", "Baudrate"), "5");
}

TEST(SettingsStore, ManyKeysAreSavedAtOnce) {
    // Each entry is group, key and value; the non-ASCII value must survive the trip through the
    // file's encoding.
    EXPECT_TRUE(saveSettings("bulk", {{"A", "x", "1"}, {"B", "y", "中文"}}));
    EXPECT_EQ(loadSetting("bulk", "A", "x"), "1");
    EXPECT_EQ(loadSetting("bulk", "B", "y"), "中文");
}

TEST(SettingsStore, TellsAMissingAReadableAndADamagedFileApart) {
    ASSERT_TRUE(QDir().mkpath(settingsFolder()));
    const QString path = settingsFolder() + "/state.ini";
    // A failed ASSERT in here leaves only the lambda, not the test. The QFile closes on return, so
    // the bytes are in the file before its state is asked for.
    auto write = [&](const QByteArray& bytes) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QFile::remove(path);
    EXPECT_EQ(settingsFileState("state"), SettingsFileState::Missing);
    // The cut-off case passes its length, 14 characters of text plus 4 NULs = 18, because a
    // QByteArray made from a plain C string would stop at the first NUL.
    const struct {
        QByteArray bytes;
        SettingsFileState state;
    } cases[] = {
        {"[Serial]\nPort=COM3\n", SettingsFileState::Readable},
        {"", SettingsFileState::Readable},
        {"[Serial\nPort=COM3\n", SettingsFileState::Damaged}, // section not closed
        {QByteArray("[Serial]\nPort=\0\0\0\0", 18), SettingsFileState::Damaged}, // cut off
        {"\xff\xfe\x80garbage\x81", SettingsFileState::Damaged},                 // not text
    };
    for (const auto& c : cases) {
        write(c.bytes);
        EXPECT_EQ(settingsFileState("state"), c.state) << c.bytes.toStdString();
    }
    // A file that cannot be read at all (root reads any file, so a folder stands in).
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(settingsFileState("state"), SettingsFileState::Damaged);
    QDir(path).removeRecursively();
}
