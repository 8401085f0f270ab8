// The tray menu's Quit, in process: the real TrayApp on the test X server with a temporary
// home; triggering the menu's "quit" action ends the event loop with status 0 and marks the
// controller as quitting.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "X11Fixture.h"
#include "app/AppModel.h"
#include "tray/TrayApp.h"

namespace qb::tray::test {
namespace {

namespace fs = std::filesystem;

class TrayQuitTest : public x11test::X11Fixture {};

QAction* menuAction(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == name) return action;
            }
        }
    }
    return nullptr;
}

TEST_F(TrayQuitTest, TheMenusQuitEndsTheLoopWithZero) {
    char pattern[] = "/tmp/qb-tray-quit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path home = pattern;
    fs::create_directories(home / ".config/quillbay");
    std::ofstream(home / ".config/quillbay/config.toml") << "version = 1\n";
    {
        int argc = 1;
        char name[] = "test_tray_e2e";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TrayApp app({home.string(), std::nullopt, std::nullopt});
        ASSERT_TRUE(app.claimed());
        QAction* quit = menuAction("quit");
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->text(), "Quit Quillbay");
        bool triggered = false;
        QTimer::singleShot(0, [&] {
            triggered = true;
            quit->trigger();
        });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(triggered);
        EXPECT_TRUE(app.model().quitting());
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace qb::tray::test
