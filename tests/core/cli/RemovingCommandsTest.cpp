// A removing command that fails leaves the configuration text exactly as it was, even when it
// had already changed the document before failing.
#include <gtest/gtest.h>

#include "RouterFixture.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Checks that removing commands are all or nothing for the config text. One test runs refusals
// that come from a missing name, an unreadable chord or a missing --yes; the other lets app remove
// get as far as the bundle folder and fail there. Both set the same text before each run and
// compare it byte for byte afterwards, so comments, spacing and the spelling of chords count too.
constexpr std::string_view configText =
    "# my setup\n"
    "[apps.mail] # the inbox\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n"
    "hotkey = \"ctrl+opt+m\"\n"
    "tile = \"fill\"\n"
    "\n"
    "[hotkeys]\n"
    "\"opt+ctrl+t\" = { bundle = \"com.example.editor\" }\n"
    "\n"
    "[rules.editor]\n"
    "bundle = \"com.example.editor\"\n"
    "tile = \"left-half\"\n";

// One command line with the full output it must give; args also labels the failed case.
struct Removal {
    std::vector<std::string> args;
    CommandOutput expected;
};

TEST_F(RouterTest, FailedRemovalsLeaveTheTextAsItWas) {
    const fs::path bundle = fs::path(home) / ".local/share/quillbay/apps/Mail.app";
    // With --yes the command gets past the question and fails on its own terms: 5 for a name or
    // chord not found, 1 for a chord that cannot be read. Without --yes it stops at 7, even for an
    // app that exists.
    const std::vector<Removal> cases = {
        {{"app", "remove", "Chat", "--yes"}, failure(5, "No web app named Chat.", "not_found")},
        {{"app", "remove", "Mail"}, failure(7, "Pass --yes to confirm.", "cancelled")},
        {{"hotkey", "unset", "ctrl+opt+x", "--yes"}, failure(5, "No hotkey Ctrl+Alt+X.", "not_found")},
        {{"hotkey", "unset", "ctrl+", "--yes"}, failure(1, "“ctrl+” has an empty hotkey piece.", "usage")},
        {{"hotkey", "unset", "ctrl+opt+m"}, failure(7, "Pass --yes to confirm.", "cancelled")},
        {{"rule", "remove", "com.example.notes", "--yes"}, failure(5, "No rule for com.example.notes.", "not_found")},
        {{"rule", "remove", "My Editor", "--yes"}, failure(5, "No rule for My Editor.", "not_found")},
        {{"rule", "remove", "Mail"}, failure(7, "Pass --yes to confirm.", "cancelled")},
    };
    for (const auto& c : cases) {
        // Set again for each case, so that one command that did change the text cannot spoil the
        // next comparison.
        setConfig(configText);
        EXPECT_EQ(run(c.args), c.expected) << testing::PrintToString(c.args);
        EXPECT_EQ(text(), configText) << testing::PrintToString(c.args);
    }
    // No bundle was planted, so this shows that a refused command does not create one either.
    EXPECT_FALSE(fs::exists(bundle));
}

// app remove drops the table before it deletes the bundle; a refused deletion puts it back.
TEST_F(RouterTest, AppRemoveWhoseBundleCannotGoKeepsItsTable) {
    const fs::path bundle = fs::path(home) / ".local/share/quillbay/apps/Mail.app";
    // The plist names another identifier than the config does for Mail, which marks the folder as
    // belonging to a different app.
    const std::string foreign =
        "<plist><dict><key>CFBundleIdentifier</key><string>com.example.other</string></dict></plist>";
    // The functions capture bundle and foreign by reference and run later in the loop, so both
    // must outlive this list.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { write(bundle / "Contents/Info.plist", foreign); },
         bundle.string() + " belongs to com.example.other, not app.quillbay.web.mail. Nothing was deleted."},
        {[&] { write(bundle, "a file"); }, bundle.string() + " is not a web-app bundle folder. Nothing was deleted."},
    };
    for (const auto& [plant, message] : cases) {
        // The first case leaves a folder at this path, and the second must write a plain file
        // there.
        fs::remove_all(bundle);
        plant();
        setConfig(configText);
        EXPECT_EQ(run({"app", "remove", "mail", "--yes"}), failure(8, message, "failed"));
        EXPECT_EQ(text(), configText);
        // The bundle must survive as well: the refusal comes before anything is deleted.
        EXPECT_TRUE(fs::exists(bundle));
    }
    // Once the way is clear the same command succeeds and removes only the app's table.
    fs::remove_all(bundle);
    setConfig(configText);
    EXPECT_TRUE(run({"app", "remove", "mail", "--yes"}).ok());
    // The comment on the table's own header line goes with it, as does the blank line after it,
    // while the file's first comment stays. The opt+ctrl+t entry keeps its spelling.
    EXPECT_EQ(text(),
              "# my setup\n"
              "[hotkeys]\n"
              "\"opt+ctrl+t\" = { bundle = \"com.example.editor\" }\n"
              "\n"
              "[rules.editor]\n"
              "bundle = \"com.example.editor\"\n"
              "tile = \"left-half\"\n");
}

}  // namespace
}  // namespace qb
