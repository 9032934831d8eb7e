#include "isolated_config.h"

#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

// Widgets in tests run on the offscreen platform unless a display is asked for explicitly.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    testsupport::isolateConfigFolder();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
