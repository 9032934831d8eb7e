/*
 * Runs tests without a QApplication, redirecting the configuration folder before they start.
 */
#include "isolated_config.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testsupport::isolateConfigFolder();
    return RUN_ALL_TESTS();
}
