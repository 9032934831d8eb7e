/*
 * Checks how LoadGuardValues turns the two stored texts into 16-bit numbers. The tests share the
 * settings store, and the first one holds only while neither key is in it.
 */
#include "thermocfg/module/guard_values.h"

#include "platform/settings_store.h"

#include <gtest/gtest.h>

namespace {

void Store(const QString& restart, const QString& reset) {
    platform::saveSetting("thermocfg", "Module", "RestartGuard", restart);
    platform::saveSetting("thermocfg", "Module", "ResetGuard", reset);
}

TEST(GuardValues, DefaultsWhenNothingIsStored) {
    const auto guards = thermocfg::LoadGuardValues();
    EXPECT_EQ(guards.restart, 0x55AA);
    EXPECT_EQ(guards.reset, 0xA55A);
}

// The 0x prefix selects the base, in either case and with spaces around it; 0 is a stored value,
// not a missing one.
TEST(GuardValues, StoredHexadecimalOrDecimalText) {
    Store("0x1234", "4660");
    auto guards = thermocfg::LoadGuardValues();
    EXPECT_EQ(guards.restart, 0x1234);
    EXPECT_EQ(guards.reset, 4660);

    Store(" 0XbEeF ", "0");
    guards = thermocfg::LoadGuardValues();
    EXPECT_EQ(guards.restart, 0xBEEF);
    EXPECT_EQ(guards.reset, 0);
}

// 65536 and 0x10000 are one past the 16-bit range. The good value beside each bad one must
// survive.
TEST(GuardValues, UnreadableValueFallsBackToItsOwnDefault) {
    for (const char* bad : {"", "zz", "65536", "-1", "0x", "0x10000", "12ab", "1.5"}) {
        Store(bad, "0xFFFF");
        const auto guards = thermocfg::LoadGuardValues();
        EXPECT_EQ(guards.restart, thermocfg::kDefaultRestartGuard) << bad;
        EXPECT_EQ(guards.reset, 0xFFFF) << bad;
    }
}

} // namespace
