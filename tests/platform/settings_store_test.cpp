#include "platform/settings_store.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

TEST(SettingsStore, AbsentKeyGivesDefaultAndSavedValueSurvives) {
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort", "x"), "x");
    saveSetting("thermocfg", "Config", "ComPort", "3");
    saveSetting("thermocfg", "Config", "Baudrate", "5");
    EXPECT_EQ(loadSetting("thermocfg", "Config", "ComPort"), "3");
    EXPECT_EQ(loadSetting("thermocfg", "Config", "Baudrate"), "5");
    // Each application has a file of its own, inside the isolated test folder.
    EXPECT_TRUE(QFile::exists(settingsFolder() + "/thermocfg.ini"));
    EXPECT_EQ(loadSetting("other", "Config", "ComPort", "none"), "none");
}

TEST(SettingsStore, ManyKeysAreSavedAtOnce) {
    saveSettings("bulk", {{"A", "x", "1"}, {"B", "y", "中文"}});
    EXPECT_EQ(loadSetting("bulk", "A", "x"), "1");
    EXPECT_EQ(loadSetting("bulk", "B", "y"), "中文");
}

TEST(SettingsStore, TellsAMissingAReadableAndADamagedFileApart) {
    ASSERT_TRUE(QDir().mkpath(settingsFolder()));
    const QString path = settingsFolder() + "/state.ini";
    auto write = [&](const QByteArray& bytes) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QFile::remove(path);
    EXPECT_EQ(settingsFileState("state"), SettingsFileState::Missing);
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
