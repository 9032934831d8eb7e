#include "platform/settings_store.h"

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
