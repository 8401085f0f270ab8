// The tray menu's Quit, in process: the real TrayApp on the test X server with a temporary
// home; triggering the menu's "Quit Quillbay" row ends the event loop with status 0 and marks
// the controller as quitting.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "X11Fixture.h"
#include "app/AppModel.h"
#include "tray/TrayApp.h"
#include "ui/menu/TrayMenu.h"

namespace qb::tray::test {
namespace {

namespace fs = std::filesystem;

class TrayQuitTest : public x11test::X11Fixture {};

ui::MenuRow* menuRow(const std::string& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = dynamic_cast<ui::TrayMenu*>(widget)) return menu->row(title);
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
        TrayApp app({UserFolders(home.string()), std::nullopt, std::nullopt});
        ASSERT_TRUE(app.claimed());
        ui::MenuRow* quit = menuRow("Quit Quillbay");
        ASSERT_NE(quit, nullptr);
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
