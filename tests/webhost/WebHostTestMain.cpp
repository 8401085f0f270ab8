// Test entry point: a private X server (Xvfb + openbox) for the whole run, then one QApplication
// on it with the engine's sandbox and GPU off. Listing tests starts nothing.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "X11TestServer.h"
#include "webhost/LeakCheckPause.h"

#if defined(__SANITIZE_ADDRESS__)
// The engine's allocator frees some objects through a base type of another size (see the
// same default in the host program).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
#if defined(QB_LSAN_SUPPRESSIONS)
extern "C" const char* __lsan_default_options() { return "suppressions=" QB_LSAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (qb::x11test::X11TestServer* server = qb::x11test::X11TestServer::shared()) {
        ::setenv("DISPLAY", server->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing --disable-features=Vulkan", 1);
    // Software rendering only: no GL driver is loaded (Mesa's leaks at unload cannot be told
    // apart from ours).
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    ::unsetenv("XDG_DATA_HOME");
    // No desktop services of the machine running the tests, and no bus started on demand (the
    // autolaunch forks a copy of this process, which can hang under the sanitizers).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillbay-test-no-bus", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qb::x11test::X11TestServer::shared() == nullptr) {
        // No display: the fixtures skip (or fail under CI) without touching Qt.
        return RUN_ALL_TESTS();
    }
    std::optional<QApplication> app;
    {
        const qb::webhost::LeakCheckPause enginesGLDriver;
        app.emplace(argc, argv);
    }
    return RUN_ALL_TESTS();
}
