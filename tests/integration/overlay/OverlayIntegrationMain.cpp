// Test entry point: the private X server first, then one QApplication on it for every test.
// Without the server the application runs offscreen and the tests skip (or fail under CI).
#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "EngineRig.h"

int main(int argc, char** argv) {
    std::string whyNot;
    if (auto* server = qb::x11it::EngineRig::server(whyNot)) {
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
