// config show, apply and doctor: the configuration as a whole.
#include <gtest/gtest.h>

#include "RouterFixture.h"
#include "core/cli/ConfigDoctor.h"
#include "core/skill/BundledResources.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Checks the commands that take the configuration as a whole, from reading it to writing app
// bundles and reporting problems. Config show returns the text with its records, apply turns app
// records into bundles under the home folder, and doctor lists findings whose worst status decides
// the exit status. The tests set the config text, plant files or controller checks where needed,
// and then compare messages, payloads and files on disk. The last test calls configDoctor directly
// on a built config, without the router or a file.
constexpr std::string_view twoAppsText =
    "# apps\n"
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n"
    "hotkey = \"ctrl+opt+m\"\n"
    "\n"
    "[apps.docs]\n"
    "url = \"https://docs.example.com\"\n"
    "name = \"Docs\"\n"
    "bundle_id = \"app.quillbay.web.docs\"\n";

TEST_F(RouterTest, ConfigShowGivesTheTextAndTheRecords) {
    setConfig(twoAppsText);
    CommandOutput output = run({"config", "show"});
    EXPECT_EQ(output.exitCode, 0);
    // The message is the file's text unchanged, its comment included, not a text rebuilt from the
    // records.
    EXPECT_EQ(output.message, twoAppsText);
    // Apps keep the file's order, mail before docs, and a hotkey or tile that is not set appears
    // as null.
    EXPECT_EQ(output.payload.canonicalString(),
              R"({"apps":[{"bundleIdentifier":"app.quillbay.web.mail","hotkey":"ctrl+opt+m","name":"Mail",)"
              R"("slug":"mail","tile":null,"url":"https://mail.example.com"},{"bundleIdentifier":)"
              R"("app.quillbay.web.docs","hotkey":null,"name":"Docs","slug":"docs","tile":null,)"
              R"("url":"https://docs.example.com"}],"layouts":[],"version":1})");
}

TEST_F(RouterTest, ApplyWritesOnlyMissingBundlesWithTheFallbackIcon) {
    setConfig(twoAppsText);
    fs::path apps = fs::path(home) / ".local/share/quillbay/apps";
    // Planted before the run so that Mail counts as already present, while Docs has no bundle yet.
    // The content is no valid plist, so any rewrite would show.
    write(apps / "Mail.app/Contents/Info.plist", "hand-made");

    CommandOutput output = run({"config", "apply"});
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.message, "Applied config.toml.");
    // Apply answers with the same records as config show, so a change to one payload must be made
    // to the other.
    EXPECT_EQ(output.payload, run({"config", "show"}).payload);
    EXPECT_EQ(read(apps / "Mail.app/Contents/Info.plist"), "hand-made");
    // An existing bundle is skipped whole: not even its missing icon is filled in.
    EXPECT_FALSE(fs::exists(apps / "Mail.app/Contents/Resources"));
    auto icon = BundledResources::fallbackIcon();
    // The icon's bytes are copied into a string because read() gives the file's content as one.
    EXPECT_EQ(read(apps / "Docs.app/Contents/Resources/AppIcon.icns"), std::string(icon.begin(), icon.end()));
    EXPECT_NE(read(apps / "Docs.app/Contents/Info.plist").find("app.quillbay.web.docs"), std::string::npos);
    // Apply writes bundles only; the config text stays as it was.
    EXPECT_EQ(text(), twoAppsText);
}

TEST_F(RouterTest, ApplyStopsAtTheFirstFailedWrite) {
    setConfig(twoAppsText);
    // With a file at this path the apps folder cannot be created, so writing the first bundle
    // already fails.
    write(fs::path(home) / ".local/share/quillbay/apps", "a file where the folder belongs");
    CommandOutput output = run({"apply"});
    EXPECT_EQ(output.exitCode, 8);
    // The payload carries only the error's code, with no records, so a caller cannot take a
    // partial run for a finished one.
    EXPECT_EQ(output.payload, (JSONValue::Object{{"code", "failed"}}));
}

// The config has no [general] table, so the agent hotkey is on by default with no command set,
// which gives a warning. Warnings alone leave ok true and the exit status 0; only a fail changes
// them.
TEST_F(RouterTest, DoctorWithoutTheAppWarnsAndPasses) {
    setConfig(twoAppsText);
    EXPECT_EQ(run({"doctor"}),
              (CommandOutput{0,
                             "[pass] config: config.toml parsed.\n"
                             "[warn] agent: The agent hotkey is on, and no agent command is set yet.\n"
                             "[warn] tray-app: Quillbay is not running, so hotkeys and tiling are waiting.",
                             JSONValue::Object{
                                 {"ok", true},
                                 {"checks", JSONValue::Array{
                                                JSONValue::Object{{"name", "config"}, {"status", "pass"}, {"detail", "config.toml parsed."}},
                                                JSONValue::Object{{"name", "agent"}, {"status", "warn"},
                                                                  {"detail", "The agent hotkey is on, and no agent command is set yet."}},
                                                JSONValue::Object{{"name", "menu-bar"}, {"status", "warn"},
                                                                  {"detail", "Quillbay is not running, so hotkeys and tiling are waiting."}},
                                            }}}}));
}

TEST_F(RouterTest, DoctorFailuresGiveStatusEight) {
    // Each finding has its own cause here. The chords opt+ctrl+m and ctrl+opt+m are one chord with
    // two owners, which gives the conflict. The leader+e entry meets an empty leader_key, which
    // gives the leader warning. An agent command is set, so the agent warning from the test above
    // must not appear.
    setConfig(
        "[general]\n"
        "agent_command = [\"codex\"]\n"
        "leader_key = \"\"\n"
        "[tile_hotkeys]\n"
        "fill = \"ctrl+opt+nonsense\"\n"
        "not_a_binding = \"???\"\n"
        "[hotkeys]\n"
        "\"leader+e\" = { bundle = \"com.example.editor\" }\n"
        "\"opt+ctrl+m\" = { bundle = \"com.example.mail\" }\n"
        "[apps.mail]\n"
        "url = \"ftp://mail.example.com\"\n"
        "name = \"Mail\"\n"
        "bundle_id = \"app.quillbay.web.mail\"\n"
        "hotkey = \"ctrl+opt+m\"\n"
        "tile = \"middle\"\n"
        "[apps.docs]\n"
        "url = \"https://docs.example.com\"\n"
        "name = \"Docs\"\n"
        "bundle_id = \"app.quillbay.web.docs\"\n"
        "hotkey = \"ctrl+opt+\"\n");
    withController = true;
    // The controller's own checks are added after those made from the config, and the warning that
    // Quillbay is not running is gone.
    controller.checks = {{"accessibility", DoctorCheck::Status::pass, "Window access is on: a window manager runs."}};
    CommandOutput output = run({"doctor"});
    EXPECT_EQ(output.exitCode, 8);
    EXPECT_EQ(output.message,
              "[pass] config: config.toml parsed.\n"
              "[fail] hotkey: Ctrl+Alt+M is already used.\n"
              "[fail] hotkey: Tile hotkey fill could not be read.\n"
              "[fail] mail: ftp://mail.example.com is not an http or https address.\n"
              "[fail] mail: Unknown tile middle.\n"
              "[fail] docs: Hotkey ctrl+opt+ could not be read.\n"
              "[warn] leader: A leader+ hotkey is set, but leader_key is empty.\n"
              "[warn] config: Line 6: not_a_binding is in [tile_hotkeys], where it is not read.\n"
              "[pass] accessibility: Window access is on: a window manager runs.");
    EXPECT_EQ(output.payload.find("ok")->boolValue(), false);
    // A failing doctor run is a full report with status 8, not an error, so its payload has ok and
    // no error code.
    EXPECT_EQ(output.payload.find("code"), nullptr);
}

// The reading of the file passes over what it cannot use; doctor names each with its line, and
// the reading stays as it is.
TEST_F(RouterTest, DoctorNamesTheLinesTheReadingPassesOver) {
    setConfig(
        "version = 1\n"
        "\n"
        "[general]\n"
        "tile_gaps = 8\n"
        "layout_hotkey = \"ctrl+opt+\"\n"
        "agent_hotkey_enabled = false\n"
        "[hotkeys]\n"
        "\"ctrl+alt+nope+q\" = { bundle = \"xterm\" }\n"
        "\"ctrl+opt+t\" = \"com.example.term\"\n"
        "[rules.editor]\n"
        "bundle = \"com.example.editor\"\n"
        "tile = \"left-quarter\"\n"
        "[layouts.work]\n"
        "mail = \"left-half\"\n"
        "editor = \"middle\"\n"
        "[apps.mail]\n"
        "url = \"https://mail.example.com\"\n"
        "\"ctrl+opt+shift+q\" = { bundle = \"xterm\" }\n"
        "[colors]\n"
        "accent = \"red\"\n");
    const std::string before = text();
    const CommandOutput output = run({"doctor"});
    EXPECT_EQ(output.exitCode, 8);
    // Findings tied to a line come in file order, with fail and warn mixed. The same kind of
    // mistake differs by place: an unreadable chord under [hotkeys] fails, while a readable one
    // under [apps.mail] only warns.
    EXPECT_EQ(output.message,
              "[pass] config: config.toml parsed.\n"
              "[warn] config: Line 4: tile_gaps is in [general], where it is not read.\n"
              "[fail] hotkey: Line 5: Hotkey ctrl+opt+ could not be read.\n"
              "[fail] hotkey: Line 8: Hotkey ctrl+alt+nope+q could not be read.\n"
              "[fail] rules.editor: Line 12: Unknown tile left-quarter.\n"
              "[fail] layouts.work: Line 15: Unknown tile middle.\n"
              "[warn] config: Line 18: The hotkey ctrl+opt+shift+q is in [apps.mail], where it is not read: hotkeys "
              "go under [hotkeys].\n"
              "[warn] config: Line 19: Quillbay does not read a table [colors].\n"
              "[warn] tray-app: Quillbay is not running, so hotkeys and tiling are waiting.");
    EXPECT_EQ(text(), before);
    // Decoded as leniently as ever: the unreadable chord stays listed, the rule stays a rule.
    const QuillbayConfig config = ConfigFile(before).decode();
    // The two are the unreadable chord and ctrl+opt+t, whose value is a plain string instead of a
    // table. The chord under [apps.mail] is not counted.
    EXPECT_EQ(config.hotkeys.size(), 2u);
    EXPECT_EQ(config.rules.size(), 1u);
    // The unreadable text is kept as written, not replaced by a default.
    EXPECT_EQ(config.general.layoutHotkey, "ctrl+opt+");
}

TEST(ConfigDoctorTest, LeaderWarningNeedsABindableLeaderKey) {
    QuillbayConfig config;
    // The agent hotkey is on by default and would add a check of its own to the names compared
    // below.
    config.general.agentHotkeyEnabled = false;
    config.hotkeys.push_back({"leader+e", "com.example.editor"});
    auto names = [](const std::vector<DoctorCheck>& checks) {
        std::vector<std::string> result;
        for (const auto& check : checks) result.push_back(check.name);
        return result;
    };
    config.general.leaderKey = "caps";
    // Only the config check remains: the word on whether Quillbay is running is not part of
    // configDoctor.
    EXPECT_EQ(names(configDoctor(config)), std::vector<std::string>{"config"});
    // This key is not empty, yet it warns as an empty one does, because the test is whether the
    // key can be bound.
    config.general.leaderKey = "no such key";
    EXPECT_EQ(names(configDoctor(config)), (std::vector<std::string>{"config", "leader"}));
}

}  // namespace
}  // namespace qb
