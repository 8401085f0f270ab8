// The app-id rules on the entries of a Debian desktop: which app a window belongs to, which app
// a user's text names, and which windows an app id owns.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/appid/AppIds.h"

namespace qb {
namespace {

// As the packages install them (xterm, gtk-3-examples, python3.11), plus one of the user's
// own: a second entry running xterm under a class of its own.
const std::vector<InstalledApp> installed = {
    {"debian-uxterm", "/usr/share/applications/debian-uxterm.desktop", "UXTerm", "uxterm", "mini.xterm", "UXTerm"},
    {"debian-xterm", "/usr/share/applications/debian-xterm.desktop", "XTerm", "xterm", "mini.xterm", "XTerm"},
    {"gtk3-demo", "/usr/share/applications/gtk3-demo.desktop", "GTK+ Demo", "gtk3-demo", "gtk3-demo", ""},
    {"org.gnome.Calculator", "/usr/share/applications/org.gnome.Calculator.desktop", "Calculator",
     "gnome-calculator", "org.gnome.Calculator", ""},
    {"python3.11", "/usr/share/applications/python3.11.desktop", "Python (v3.11)", "/usr/bin/python3.11",
     "/usr/share/pixmaps/python3.11.xpm", "", true},
    {"qbterm", "/home/ann/.local/share/applications/qbterm.desktop", "Qb Term", "xterm -class QbTerm", "", "QbTerm"},
    {"app.quillbay.web.my_5Fmail", "/home/ann/.local/share/applications/app.quillbay.web.my_5Fmail.desktop", "Mail",
     "\"/home/ann/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost\"", "/x.png",
     "app.quillbay.web.my_mail"},
};

WindowIdentity window(std::string gtk, std::string wmClass, std::string instance, std::vector<std::string> programs,
                      std::string declared = "") {
    return WindowIdentity{std::move(declared), std::move(gtk), std::move(wmClass), std::move(instance),
                          std::move(programs)};
}

const WindowIdentity xterm = window("", "XTerm", "xterm", {"xterm"});
const WindowIdentity qbTerm = window("", "QbTerm", "QbTerm", {"xterm"});
const WindowIdentity qbEdit = window("", "QbEdit", "xterm", {"xterm"});
const WindowIdentity oddTerm = window("", "Odd", "odd", {"xterm"});
const WindowIdentity gtkDemo = window("org.gtk.Demo", "Gtk3-demo", "gtk3-demo", {"gtk3-demo"});
const WindowIdentity calculator = window("org.gnome.Calculator", "Gnome-calculator", "gnome-calculator",
                                         {"gnome-calculator"});
const WindowIdentity webApp = window("", "app.quillbay.web.my_mail", "app.quillbay.web.my_mail",
                                     {"QuillbayWebHost"}, "app.quillbay.web.my_mail");
const WindowIdentity pythonTool = window("", "Tk", "tool", {"python3.11", "python3"});

TEST(AppIdsTest, AWindowBelongsToTheAppItsOwnIdentityNames) {
    const std::vector<std::pair<WindowIdentity, std::string>> cases = {
        {webApp, "app.quillbay.web.my_mail"},   // declared by our own program
        {calculator, "org.gnome.Calculator"},   // _GTK_APPLICATION_ID with an entry of that id
        {xterm, "debian-xterm"},                // StartupWMClass
        {qbTerm, "qbterm"},                     // the user's entry claims its class
        {qbEdit, "debian-xterm"},               // no entry claims the class; the instance is claimed
        {gtkDemo, "gtk3-demo"},                 // id equal to the instance; the announced id has no entry
        {window("", "", "", {"gtk3-demo"}), "gtk3-demo"},  // the program, entry without StartupWMClass
        // xterm's entries name their class: an xterm under another class is not theirs.
        {oddTerm, "Odd"},
        // A program of an entry run in a terminal claims no windows.
        {pythonTool, "Tk"},
        {window("org.example.Unknown", "Unk", "unk", {"unk"}), "org.example.Unknown"},
        {window("", "", "", {}), ""},
    };
    for (const auto& [identity, id] : cases) EXPECT_EQ(AppIds::of(identity, installed), id) << identity.wmClass;
}

TEST(AppIdsTest, TextNamesOneAppByItsLinuxNames) {
    const std::vector<WindowIdentity> open = {gtkDemo, qbEdit, oddTerm};
    struct Case {
        std::string text;
        std::optional<std::string> id;
        std::optional<std::string> withoutWindows;  // the tool without the app sees no windows
    };
    const std::vector<Case> cases = {
        {"debian-xterm", "debian-xterm", "debian-xterm"},
        {"debian-xterm.desktop", "debian-xterm", "debian-xterm"},
        {"org.example.NotInstalled.desktop", "org.example.NotInstalled", "org.example.NotInstalled"},
        {"my app.desktop", std::nullopt, std::nullopt},
        {"XTerm", "debian-xterm", "debian-xterm"},       // StartupWMClass
        {"xterm", "debian-xterm", "debian-xterm"},       // the same, any case
        {"org.gtk.Demo", "gtk3-demo", std::nullopt},     // what gtk3-demo's windows announce
        {"Gtk3-demo", "gtk3-demo", "gtk3-demo"},         // its window class; its id in any case
        {"odd", "Odd", std::nullopt},                    // a class no entry claims
        {"GTK+ Demo", "gtk3-demo", "gtk3-demo"},         // the entry's Name
        {"calculator", "org.gnome.Calculator", "org.gnome.Calculator"},
        {"gnome-calculator", "org.gnome.Calculator", "org.gnome.Calculator"},  // Exec program
        {"Qb Term", "qbterm", "qbterm"},
        {"QBTERM", "qbterm", "qbterm"},
        {"python3.11", "python3.11", "python3.11"},
        {"com.example.editor", std::nullopt, std::nullopt},  // the caller decides about the rest
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppIds::resolve(c.text, installed, open), c.id) << c.text;
        EXPECT_EQ(AppIds::resolve(c.text, installed, {}), c.withoutWindows) << c.text << " without windows";
    }
}

TEST(AppIdsTest, AnAppOwnsTheWindowsThatAreItsOwnAndNoOthers) {
    struct Case {
        std::string appId;
        WindowIdentity window;
        bool owned;
    };
    const std::vector<Case> cases = {
        {"debian-xterm", xterm, true},
        {"debian-xterm", qbTerm, false},       // another entry's class, same program
        {"qbterm", qbTerm, true},
        {"qbterm", xterm, false},
        {"QbTerm", qbTerm, true},              // a class written in place of the id
        {"gtk3-demo", gtkDemo, true},
        {"org.gtk.Demo", gtkDemo, true},       // kept from before it resolved: what the windows announce
        {"org.gtk.demo", gtkDemo, false},      // application ids are exact
        {"Odd", oddTerm, true},
        {"odd", oddTerm, true},
        {"app.quillbay.web.my_mail", webApp, true},
        {"app.quillbay.web.other", webApp, false},
        {"", window("", "", "", {}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppIds::owns(c.appId, AppIds::of(c.window, installed), c.window, installed), c.owned)
            << c.appId << " / " << c.window.wmClass;
    }
}

TEST(AppIdsTest, EntriesAndNamesOfAppIds) {
    EXPECT_EQ(AppIds::entryOf("debian-xterm", installed)->name, "XTerm");
    EXPECT_EQ(AppIds::entryOf("app.quillbay.web.my_mail", installed)->id, "app.quillbay.web.my_5Fmail");
    EXPECT_EQ(AppIds::entryOf("org.gtk.Demo", installed), nullptr);
    EXPECT_EQ(AppIds::entryName("gtk3-demo", installed), "GTK+ Demo");
    EXPECT_EQ(AppIds::entryName("com.example.editor", installed), std::nullopt);
    EXPECT_EQ(AppIds::withoutDesktopSuffix("a.desktop"), "a");
    EXPECT_EQ(AppIds::withoutDesktopSuffix(".desktop"), ".desktop");
    EXPECT_EQ(AppIds::withoutDesktopSuffix("a.Desktop"), "a.Desktop");
}

}  // namespace
}  // namespace qb
