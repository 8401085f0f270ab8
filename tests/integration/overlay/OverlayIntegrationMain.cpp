// Test entry point: the private X server first, then one QApplication on it for every test.
// Without the server the application runs offscreen and the tests skip (or fail under CI).
// QB_TEST_XFT_DPI gives the server the Xft.dpi resource a desktop's scale setting writes, before
// Qt reads it; QT_SCALE_FACTOR reaches Qt as it stands. Either way the tests run at that scale.
#include <QApplication>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "EngineRig.h"

int main(int argc, char** argv) {
    std::string whyNot;
    if (auto* server = qb::x11it::EngineRig::server(whyNot)) {
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const char* dpi = std::getenv("QB_TEST_XFT_DPI");
        server->setResources(dpi && *dpi ? "Xft.dpi:\t" + std::string(dpi) + "\n" : "");
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
