// Test entry point: one QCoreApplication on the main thread for every test; the Linux
// desktop's main loop and descriptor watches live in its event loop.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
