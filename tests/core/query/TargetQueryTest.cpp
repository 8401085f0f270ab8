/*
 * Checks how text typed or configured by a user leads to an app, and what is then shown for it.
 * Resolution trims the text, tries the web apps, then the installed apps if a directory is given,
 * and at last accepts a dotted identifier as it stands. The one-off function and the prepared
 * TargetResolver must agree on each input. The later tests build on the same web apps to look up
 * an app's chord and to list the saved shortcuts as rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/query/ConfiguredHotkey.h"
#include "core/query/QueryFixture.h"
#include "core/query/ResolvedTarget.h"
#include "core/query/SavedShortcut.h"

namespace qb {
namespace {

using testing::webApp;

// The second app's name equals the first app's slug on purpose, so that "mail" is ambiguous and
// the order of the search shows. Only the first app has a hotkey, a tile and an icon; the second
// covers the absent values.
QuillbayConfig twoWebApps() {
    QuillbayConfig config;
    config.apps = {webApp("mail", "Straße Mail", "app.quillbay.web.mail", "ctrl+opt+m", "left-half"),
                   webApp("chat", "mail", "app.quillbay.web.chat")};
    config.apps[0].spec.iconPath = "/icons/mail.png";
    return config;
}

TEST(ResolveTarget, WebAppsFirstThenDottedIdentifiers) {
    const QuillbayConfig config = twoWebApps();
    const ResolvedTarget mail = ResolvedTarget::webApp(config.apps[0]);
    const ResolvedTarget chat = ResolvedTarget::webApp(config.apps[1]);
    // Web apps match by slug, name or bundle identifier in any case, and the configured record is
    // returned, not the typed spelling. A bundle target keeps its case. The fallback needs a dot
    // and refuses text with a slash or an inner space, as the xterm.real and "com.example app"
    // rows show.
    const std::vector<std::pair<std::string, std::optional<ResolvedTarget>>> cases = {
        {"  STRASSE mail\n", mail},  // name in other case, with full case folding
        {"CHAT", chat},
        {"App.Quillbay.Web.Chat", chat},
        {"Mail", mail},  // the slug of the first app comes before the second app's name
        {" com.apple.Terminal ", ResolvedTarget::bundle("com.apple.Terminal")},
        {"Terminal", std::nullopt},
        {"/usr/bin/xterm.real", std::nullopt},
        {"com.example app", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
    };
    const TargetResolver resolver(config);
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(resolveTarget(text, config), expected) << text;
        EXPECT_EQ(resolver.resolve(text), expected) << text;
    }

    // An app with an empty name and bundle must not be found by empty or blank text, which would
    // otherwise equal those fields.
    QuillbayConfig nameless;
    nameless.apps = {webApp("x", "", "")};
    EXPECT_EQ(resolveTarget("", nameless), std::nullopt);
    EXPECT_EQ(TargetResolver(nameless).resolve(" "), std::nullopt);
}

// The resolver's lookup of ASCII names answers as the comparison with every app does: the first
// app wins, whichever of its fields matched, and folding outside ASCII still applies.
TEST(ResolveTarget, ResolverOfAsciiNamesAgreesWithTheComparison) {
    QuillbayConfig config;
    // Each of the first three apps carries a name that is another one's slug in other case. The
    // search has to finish all fields of one app before it goes to the next; looking through all
    // slugs first would give "DOCS" to the second app instead of the first.
    config.apps = {webApp("kelvin", "Docs", "app.quillbay.web.kelvin"), webApp("docs", "Chat", "app.quillbay.web.docs"),
                   webApp("chat", "Kelvin", "App.Quillbay.Web.Chat"), webApp("empty", "", "")};
    // Wraps the target in an optional so that the rows can hold it beside std::nullopt.
    const auto app = [&](std::size_t i) { return std::optional(ResolvedTarget::webApp(config.apps[i])); };
    const std::vector<std::pair<std::string, std::optional<ResolvedTarget>>> cases = {
        {"DOCS", app(0)},                     // the first app's name before the second's slug
        {"chat", app(1)},                     // the second app's name before the third's slug
        {" app.quillbay.web.chat\t", app(2)},  // bundle identifier in other case, trimmed
        {"\u212Aelvin", app(0)},               // the Kelvin sign folds to "k"
        {"\u00A0Docs\u00A0", app(0)},         // trimmed of no-break spaces
        {"com.example.Editor", ResolvedTarget::bundle("com.example.Editor")},
        {"Editor", std::nullopt},
        {"", std::nullopt},
    };
    const TargetResolver resolver(config);
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(resolveTarget(text, config), expected) << text;
        EXPECT_EQ(resolver.resolve(text), expected) << text;
    }
}

// With the installed apps in reach, Linux names resolve to one desktop-file id; web apps still
// come first, and what resolved before (a dotted identifier nobody installed) still does.
TEST(ResolveTarget, InstalledAppsByTheirLinuxNames) {
    struct Directory : AppDirectory {
        std::shared_ptr<const std::vector<InstalledApp>> installed() override { return apps; }
        std::shared_ptr<const std::vector<InstalledApp>> apps = std::make_shared<const std::vector<InstalledApp>>(
            std::vector<InstalledApp>{{"debian-xterm", "/a/debian-xterm.desktop", "XTerm", "xterm", "", "XTerm"},
                                      {"mail", "/a/mail.desktop", "Mail Client", "mail", "", ""}});
    } directory;
    QuillbayConfig config = twoWebApps();
    const std::vector<std::pair<std::string, std::optional<ResolvedTarget>>> cases = {
        {" XTerm ", ResolvedTarget::bundle("debian-xterm")},
        {"debian-xterm.desktop", ResolvedTarget::bundle("debian-xterm")},
        {"Mail Client", ResolvedTarget::bundle("mail")},
        {"mail", ResolvedTarget::webApp(config.apps[0])},  // the web app's slug first
        {"com.example.Editor", ResolvedTarget::bundle("com.example.Editor")},
        {"Editor", std::nullopt},
    };
    // The directory goes in by pointer, and leaving it out means that installed apps are not
    // consulted, as in the two checks below.
    for (const auto& [text, expected] : cases) EXPECT_EQ(resolveTarget(text, config, &directory), expected) << text;
    // A desktop-file name is understood without the installed apps too.
    EXPECT_EQ(resolveTarget("debian-xterm.desktop", config), ResolvedTarget::bundle("debian-xterm"));
    // A plain name has neither a dot nor the .desktop ending, so it can be resolved only through
    // the directory.
    EXPECT_EQ(resolveTarget("XTerm", config), std::nullopt);
}

// A web app's own chord wins over the hotkeys table: mail answers ctrl+opt+m although ctrl+opt+z
// points to it as well. Without one the table is searched by exact bundle, so "com.apple.terminal"
// finds nothing. The chord comes back as written, not in canonical form, and an empty string means
// none.
TEST(ConfiguredHotkey, WebAppDecidesThenAppHotkeys) {
    QuillbayConfig config = twoWebApps();
    config.hotkeys = {{"ctrl+opt+c", "app.quillbay.web.chat"},
                      {"ctrl+opt+z", "app.quillbay.web.mail"},
                      {"Ctrl+Opt+T", "com.apple.Terminal"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"app.quillbay.web.mail", "ctrl+opt+m"},
        {"app.quillbay.web.chat", "ctrl+opt+c"},
        {"com.apple.Terminal", "Ctrl+Opt+T"},
        {"com.apple.terminal", ""},
        {"org.example.none", ""},
    };
    for (const auto& [bundle, chord] : cases) EXPECT_EQ(configuredHotkey(config, bundle), chord) << bundle;
    // An empty chord on the web app counts like an absent one, so the table is still consulted.
    config.apps[1].spec.hotkey = "";
    EXPECT_EQ(configuredHotkey(config, "app.quillbay.web.chat"), "ctrl+opt+c");
}

TEST(SavedShortcuts, WebAppRowsThenAppHotkeyRows) {
    QuillbayConfig config = twoWebApps();
    EXPECT_TRUE(savedShortcuts(QuillbayConfig{}).empty());
    // Three kinds of target: a dotted identifier, a web app's slug in other case, and a path with
    // a trailing slash. The first reuses mail's chord to show that rows with equal chords are both
    // kept.
    config.hotkeys = {{"ctrl+opt+m", "com.apple.Terminal"}, {"ctrl+opt+c", "CHAT"}, {"ctrl+opt+x", "/opt/X.app/"}};
    // Row ids are "app:" plus the slug or "hotkey:" plus the chord. A hotkey that resolves to a
    // web app borrows its name and address for display, but keeps the target as configured: "CHAT"
    // is shown as "mail" and still stored as "CHAT".
    const std::vector<SavedShortcut> expected = {
        {"app:mail", SavedShortcutKind::webApp, "Straße Mail", "https://mail.example.org/", "ctrl+opt+m",
         "app.quillbay.web.mail", "mail", "/icons/mail.png", "left-half", "https://mail.example.org/", std::nullopt},
        {"app:chat", SavedShortcutKind::webApp, "mail", "https://chat.example.org/", std::nullopt,
         "app.quillbay.web.chat", "chat", std::nullopt, std::nullopt, "https://chat.example.org/", std::nullopt},
        {"hotkey:ctrl+opt+m", SavedShortcutKind::appHotkey, "Terminal", "com.apple.Terminal", "ctrl+opt+m",
         "com.apple.Terminal", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"hotkey:ctrl+opt+c", SavedShortcutKind::appHotkey, "mail", "https://chat.example.org/", "ctrl+opt+c", "CHAT",
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"hotkey:ctrl+opt+x", SavedShortcutKind::appHotkey, "X.app", "/opt/X.app/", "ctrl+opt+x", "/opt/X.app/",
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(savedShortcuts(config), expected);

    // An installed app's row: the entry's Name (not a piece of its id) and Icon.
    const std::vector<InstalledApp> installed = {
        {"debian-xterm", "/usr/share/applications/debian-xterm.desktop", "XTerm", "xterm", "mini.xterm", "XTerm"},
        {"bare", "/usr/share/applications/bare.desktop", "", "bare", "", ""}};
    config.hotkeys = {{"ctrl+opt+t", "debian-xterm"}, {"ctrl+opt+b", "bare"}};
    // The two web apps fill rows 0 and 1, so the hotkeys start at row 2.
    const auto rows = savedShortcuts(config, &installed);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (SavedShortcut{"hotkey:ctrl+opt+t", SavedShortcutKind::appHotkey, "XTerm", "debian-xterm",
                                      "ctrl+opt+t", "debian-xterm", std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, "mini.xterm"}));
    // With an empty Name the row falls back to the id, and an empty Icon becomes an absent one
    // instead of an empty string.
    EXPECT_EQ(rows[3].name, "bare");
    EXPECT_EQ(rows[3].icon, std::nullopt);
    EXPECT_EQ(rawValue(SavedShortcutKind::webApp), "webApp");
    EXPECT_EQ(rawValue(SavedShortcutKind::appHotkey), "appHotkey");
}

// Paths are cut at slashes and keep their ending, so "Foo.app" stays whole; other text is cut at
// dots. Empty pieces at the end are skipped, which turns "org.example." into "example". If no
// piece is left, as for "..." or "/", the text is returned unchanged.
TEST(SavedShortcuts, ShortAppName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"com.apple.Terminal", "Terminal"},
        {"/Applications/Foo Bar.app", "Foo Bar.app"},
        {"/Applications/Foo.app/", "Foo.app"},
        {"org.example.", "example"},
        {"...", "..."},
        {"", ""},
        {"kitty", "kitty"},
        {"/", "/"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(shortAppName(text), name) << text;
}

}  // namespace
}  // namespace qb
