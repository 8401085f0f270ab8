// Test entry point: the private X server first, then one QApplication on its display, so the
// views in these tests are real X windows managed by openbox.
#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "X11TestServer.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto* server = qb::x11test::X11TestServer::shared();
    if (!server) {
        // The tests skip (or fail under CI) on their own; Qt still needs a platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
