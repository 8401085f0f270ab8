// App hotkeys pressed on the real desktop, keys typed through the X server: a chord whose app
// cannot be found, or whose entry's program cannot be started, says so at the press.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"

namespace qb::x11it {
namespace {

namespace fs = std::filesystem;

using AppHotkeyTest = EngineFixture;

TEST_F(AppHotkeyTest, AChordWhoseAppCannotBeFoundOrStartedSaysSoAtThePress) {
    char pattern[] = "/tmp/qb-apphotkey-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    std::ofstream(folder / "org.example.Broken.desktop")
        << "[Desktop Entry]\nType=Application\nName=Broken App\nExec=/nonexistent/quillbay-test-program %U\n";
    rig->desktop().x11().apps().setFolders({folder.string()});
    config.hotkeys = {{"ctrl+opt+y", "org.example.Missing"}, {"ctrl+opt+u", "org.example.Broken"}};
    AppModel& model = rig->start(config);

    rig->chord("ctrl+opt+y");
    EXPECT_TRUE(rig->waitUntil([&] { return model.overlay().notice() == "Quillbay could not find org.example.Missing."; }))
        << model.overlay().notice();
    EXPECT_EQ(model.banner(), "Quillbay could not find org.example.Missing.");
    rig->chord("ctrl+opt+u");
    EXPECT_TRUE(rig->waitUntil([&] { return model.overlay().notice() == "Quillbay could not start Broken App."; }))
        << model.overlay().notice();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qb::x11it
