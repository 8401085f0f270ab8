// Desktop entries where installers put them, end to end: in folders below the applications
// folder (Wine's wine/Programs/) and behind links, each change found by the running app
// without a restart. The app names a window by its entry's StartupWMClass, so `quillbay tile
// <Name>` finds the window once the app knows the entry (the windows' own names are others).
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class DesktopEntryFoldersTest : public TrayAppFixture {
protected:
    static void writeEntry(const fs::path& path, const std::string& name, const std::string& windowClass) {
        writeFile(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nStartupWMClass=" +
                            windowClass + "\n");
    }
    // `tile <name> <slot>` until the app knows the name: the command answers as soon as it does.
    qb::test::ToolResult tileOnceKnown(const std::string& name, const std::string& slot) {
        qb::test::ToolResult result;
        poll([&] { return (result = quillbay({"tile", name, slot})).exitCode != 5; });
        return result;
    }
};

TEST_F(DesktopEntryFoldersTest, EntriesInSubfoldersAndBehindLinksAreFoundWithoutARestart) {
    // Both made before the app starts, as a Wine prefix and a dotfiles folder are.
    const fs::path programs = home_ / ".local/share/applications/wine/Programs";
    fs::create_directories(programs);
    fs::create_directories(home_ / "dotfiles");
    writeEntry(home_ / "dotfiles/qblinked.desktop", "QbLinked", "DotProgClass");
    fs::create_symlink(home_ / "dotfiles/qblinked.desktop", home_ / ".local/share/applications/qblinked.desktop");
    Client& wine =
        openClient({"--title", "Notepad", "--class", "wineprog,WineProgClass", "--geometry", "400x300+100+100"});
    Client& linked = openClient({"--title", "Notes", "--class", "dotprog,DotProgClass", "--geometry",
                                 "400x300+300+200"});
    AppProcess& app = startApp();
    EXPECT_EQ(quillbay({"tile", "QbWine", "left-half"}).stderr, "No app named QbWine.\n");

    // New in the subfolder: its id is its path below applications/.
    writeEntry(programs / "QbWine.desktop", "QbWine", "WineProgClass");
    auto tiled = tileOnceKnown("QbWine", "left-half");
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_EQ(tiled.stdout, "Tiled QbWine to left-half.\n");
    EXPECT_TRUE(landsAt(wine, leftHalf)) << text(frameOf(wine));
    auto bound = quillbay({"hotkey", "set", "ctrl+opt+shift+w", "QbWine"});
    EXPECT_EQ(bound.stdout, "Ctrl+Alt+Shift+W \u2192 wine-Programs-QbWine\n") << bound.stderr;

    // Replaced by a rename, as installers and editors save.
    writeEntry(programs / ".QbWine.desktop.new", "QbWine Two", "WineProgClass");
    fs::rename(programs / ".QbWine.desktop.new", programs / "QbWine.desktop");
    tiled = tileOnceKnown("QbWine Two", "right-half");
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_TRUE(landsAt(wine, rightHalf)) << text(frameOf(wine));

    // The file a link points at, edited where it lives.
    writeEntry(home_ / "dotfiles/qblinked.desktop", "QbLinked Two", "DotProgClass");
    tiled = tileOnceKnown("QbLinked Two", "left-half");
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_TRUE(landsAt(linked, leftHalf)) << text(frameOf(linked));

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
