// Apps named by their Linux names in every command that takes an app: the desktop-file id with
// or without ".desktop", a window class, an entry's Name, each stored as the one desktop-file
// id; identifiers accepted before stay accepted as typed.
#include <gtest/gtest.h>

#include "RouterFixture.h"
#include "core/appid/AppCatalogue.h"

namespace qb {
namespace {

class AppNamesTest : public RouterTest {
protected:
    AppNamesTest() {
        write(home + "/applications/debian-xterm.desktop",
              "[Desktop Entry]\nName=XTerm\nExec=xterm\nType=Application\nIcon=mini.xterm\nStartupWMClass=XTerm\n");
        write(home + "/applications/gtk3-demo.desktop",
              "[Desktop Entry]\nName=GTK+ Demo\nExec=gtk3-demo\nIcon=gtk3-demo\nType=Application\nNoDisplay=true\n");
        apps = &catalogue;
    }
    AppCatalogue catalogue{{home + "/applications"}};
};

TEST_F(AppNamesTest, HotkeySetStoresTheDesktopFileId) {
    for (const std::string name : {"xterm", "XTerm", "debian-xterm", "debian-xterm.desktop", " xterm "}) {
        setConfig("");
        const CommandOutput output = run({"hotkey", "set", "ctrl+opt+t", name});
        EXPECT_EQ(output.exitCode, 0) << name << ": " << output.message;
        EXPECT_EQ(output.message, "Ctrl+Alt+T → debian-xterm") << name;  // what was stored
        EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"debian-xterm\" }\n") << name;
    }
    // Setting it again under another of its names is the same binding, not a conflict.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+t", "XTerm"}).exitCode, 0);
    setConfig("");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+g", "GTK+ Demo"}).exitCode, 0);
    // What was accepted before still is, as typed.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+d", "org.gtk.Demo"}).exitCode, 0);
    EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+g\" = { bundle = \"gtk3-demo\" }\n"
                      "\"ctrl+opt+d\" = { bundle = \"org.gtk.Demo\" }\n");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+shift+n", "Nowhere"}),
              failure(5, "No app named Nowhere. Use a web app name or an app id such as com.example.editor.",
                      "not_found"));
}

TEST_F(AppNamesTest, TileAndRulesTakeTheDesktopFileId) {
    withController = true;
    EXPECT_EQ(run({"tile", "XTerm", "left"}).message, "Tiled XTerm to left-half.");
    EXPECT_EQ(run({"tile", "gtk3-demo.desktop", "right"}).message, "Tiled gtk3-demo.desktop to right-half.");
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"snap debian-xterm left-half", "snap gtk3-demo right-half"}));

    setConfig("");
    EXPECT_EQ(run({"rule", "add", "xterm", "--tile", "right-half"}).message, "debian-xterm opens on right-half.");
    EXPECT_EQ(text(), "[rules.debian-xterm]\nbundle = \"debian-xterm\"\ntile = \"right-half\"\n");
    EXPECT_EQ(run({"rule", "add", "xterm", "--tile", "bottom-right", "--display", "2"}).message,
              "debian-xterm opens on bottom-right of display 2.");
    EXPECT_EQ(text(), "[rules.debian-xterm]\nbundle = \"debian-xterm\"\ntile = \"bottom-right\"\ndisplay = 2\n");
    EXPECT_EQ(run({"rule", "remove", "XTerm", "--yes"}).message, "Removed the rule for XTerm.");
    EXPECT_EQ(text(), "");

    // A rule written for a name before it resolved to an installed app is still found by it.
    setConfig("[rules.org-gtk-demo]\nbundle = \"org.gtk.Demo\"\ntile = \"fill\"\n");
    EXPECT_EQ(run({"rule", "remove", "org.gtk.Demo", "--yes"}).exitCode, 0);
    EXPECT_EQ(text(), "");
}

}  // namespace
}  // namespace qb
