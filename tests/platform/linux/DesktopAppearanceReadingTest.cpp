// What the desktop says of its panels, read from a home of the test's own: the files of KDE,
// LXQt and GTK, stand-ins for the settings programs of Xfce and GNOME on PATH, and the portal,
// whose word comes first.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/DesktopAppearanceReading.h"

namespace qb::linux_desktop {
namespace {

namespace fs = std::filesystem;
using look::Appearance;
using Places = DesktopAppearanceReading::Places;

class DesktopAppearanceReadingTest : public ::testing::Test {
protected:
    DesktopAppearanceReadingTest() {
        char pattern[] = "/tmp/qb-desktop-appearance-XXXXXX";
        if (::mkdtemp(pattern)) root = pattern;
        fs::create_directories(root / "bin");
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "/usr/bin:/bin";
        ::setenv("PATH", ((root / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    ~DesktopAppearanceReadingTest() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    // A program on PATH that prints `output` whatever it is asked.
    void program(const std::string& name, const std::string& output) {
        write("bin/" + name, "#!/bin/sh\nprintf '%s\\n' \"" + output + "\"\n");
        fs::permissions(root / "bin" / name, fs::perms::owner_all);
    }
    Places places(const std::string& desktop) {
        return {desktop, (root / "config").string(), {(root / "etc").string()}, (root / "data").string(),
                {(root / "usr").string()}};
    }
    std::optional<Appearance> read(const std::string& desktop, std::optional<std::uint32_t> portal = std::nullopt) {
        return DesktopAppearanceReading::read(places(desktop), [portal](auto) { return portal; });
    }

    fs::path root;
    std::string oldPath;
};

TEST_F(DesktopAppearanceReadingTest, LxqtByItsThemesPanelInTheUsersOrTheSystemsFolders) {
    EXPECT_EQ(read("LXQt"), std::nullopt);
    write("usr/lxqt/themes/ambiance/lxqt-panel.qss", "LXQtPanel #BackgroundWidget { background: #3C3B37; }");
    write("usr/lxqt/themes/light/lxqt-panel.qss", "LXQtPanel #BackgroundWidget { background: #EFEFEF; }");
    write("etc/lxqt/lxqt.conf", "[General]\ntheme=ambiance\n");
    EXPECT_EQ(read("LXQt"), Appearance::dark);  // the system's default theme
    write("config/lxqt/lxqt.conf", "[General]\ntheme=light\n");
    EXPECT_EQ(read("LXQt"), Appearance::light);
    // A theme of the user's own goes before the system's of that name.
    write("data/lxqt/themes/light/lxqt-panel.qss", "LXQtPanel #BackgroundWidget { background: #101010; }");
    EXPECT_EQ(read("LXQt"), Appearance::dark);
    // Another desktop does not read LXQt's files.
    EXPECT_EQ(read("KDE"), std::nullopt);
}

TEST_F(DesktopAppearanceReadingTest, KdeByItsPlasmaStyleElseItsColourScheme) {
    write("config/kdeglobals", "[General]\nColorScheme=BreezeDark\n");
    EXPECT_EQ(read("KDE"), Appearance::dark);
    write("config/plasmarc", "[Theme]\nname=breeze-light\n");
    EXPECT_EQ(read("KDE"), Appearance::light);
    write("config/plasmarc", "[Theme]\nname=default\n");
    EXPECT_EQ(read("KDE"), Appearance::dark);
}

TEST_F(DesktopAppearanceReadingTest, GtkAndXfceByTheirSettingsPrograms) {
    program("gsettings", "'default'");
    EXPECT_EQ(read("GNOME"), std::nullopt);
    write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita-dark\n");
    EXPECT_EQ(read("GNOME"), Appearance::dark);  // gsettings says nothing: GTK's own file
    program("gsettings", "'prefer-light'");
    EXPECT_EQ(read("GNOME"), Appearance::light);
    program("xfconf-query", "Greybird");
    EXPECT_EQ(read("XFCE"), std::nullopt);
    program("xfconf-query", "Greybird-dark");
    EXPECT_EQ(read("XFCE"), Appearance::dark);
}

TEST_F(DesktopAppearanceReadingTest, ThePortalsPreferenceComesFirst) {
    write("config/kdeglobals", "[General]\nColorScheme=BreezeDark\n");
    EXPECT_EQ(read("KDE", 2), Appearance::light);
    EXPECT_EQ(read("KDE", 0), Appearance::dark);  // no preference: the desktop's own files
    EXPECT_EQ(read("", 1), Appearance::dark);
}

}  // namespace
}  // namespace qb::linux_desktop
