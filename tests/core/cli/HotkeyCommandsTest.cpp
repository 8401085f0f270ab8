// hotkey set, hotkey unset and hotkey list: one owner per chord, stored canonically.
#include <gtest/gtest.h>

#include "RouterFixture.h"

namespace qb {
namespace {

constexpr std::string_view mailText =
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n";

// The answer names the app as stored (the web app's name, the app's id); the payload keeps the
// target as typed.
CommandOutput bound(const std::string& display, const std::string& chord, const std::string& target,
                    const std::string& stored) {
    return CommandOutput{0, display + " → " + stored, JSONValue::Object{{"chord", chord}, {"target", target}}};
}
CommandOutput bound(const std::string& display, const std::string& chord, const std::string& target) {
    return bound(display, chord, target, target);
}

TEST_F(RouterTest, HotkeySetForAWebAppTakesTheChordFromHotkeys) {
    setConfig(std::string(mailText) + "\n[hotkeys]\n\"ctrl+opt+m\" = { bundle = \"app.quillbay.web.mail\" }\n");
    EXPECT_EQ(run({"hotkey", "set", "opt+ctrl+m", "mail"}), bound("Ctrl+Alt+M", "ctrl+opt+m", "mail", "Mail"));
    EXPECT_EQ(text(), std::string(mailText) + "hotkey = \"ctrl+opt+m\"\n\n[hotkeys]\n");
    // Binding it again to the same app is no conflict and leaves one binding.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "Mail"}), bound("Ctrl+Alt+M", "ctrl+opt+m", "Mail"));
    EXPECT_EQ(text(), std::string(mailText) + "hotkey = \"ctrl+opt+m\"\n\n[hotkeys]\n");
    // A new chord replaces the old one.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+cmd+k", "Mail"}),
              failure(6, "Ctrl+Alt+Super+K is used by Quillbay itself.", "conflict"));  // a built-in focus chord
    EXPECT_TRUE(run({"hotkey", "set", "ctrl+opt+shift+m", "Mail"}).ok());
    EXPECT_EQ(file.decode().apps.front().spec.hotkey, "ctrl+opt+shift+m");
}

// Entries spelling the chord another way belong to the same chord: they go, so the chord keeps
// one owner and hotkey list shows it once.
TEST_F(RouterTest, HotkeySetRemovesEveryOtherSpellingOfTheChord) {
    setConfig(std::string(mailText) +
              "\n[hotkeys]\n"
              "\"Ctrl+Opt+M\" = { bundle = \"app.quillbay.web.mail\" } # by hand\n"
              "\"ctrl+opt+t\" = { bundle = \"com.y\" }\n"
              "\"opt+ctrl+m\" = { bundle = \"app.quillbay.web.mail\" }\n");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "Mail"}), bound("Ctrl+Alt+M", "ctrl+opt+m", "Mail"));
    EXPECT_EQ(text(), std::string(mailText) +
                          "hotkey = \"ctrl+opt+m\"\n"
                          "\n[hotkeys]\n"
                          "\"ctrl+opt+t\" = { bundle = \"com.y\" }\n");
    EXPECT_EQ(run({"hotkey", "list"}).message, "ctrl+opt+m\tapp.quillbay.web.mail\nctrl+opt+t\tcom.y");

    // For a bundle: other spellings go, the canonical key stays in its place.
    setConfig(
        "[hotkeys]\n"
        "\"Opt+Ctrl+M\" = { bundle = \"com.x\" }\n"
        "\"ctrl+opt+m\" = { bundle = \"com.x\" } # mine\n"
        "\"ctrl+opt+t\" = { bundle = \"com.y\" }\n");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.x"}), bound("Ctrl+Alt+M", "ctrl+opt+m", "com.x"));
    EXPECT_EQ(text(),
              "[hotkeys]\n"
              "\"ctrl+opt+m\" = { bundle = \"com.x\" } # mine\n"
              "\"ctrl+opt+t\" = { bundle = \"com.y\" }\n");

    // Only another spelling there: it goes and the canonical one is written.
    setConfig("[hotkeys]\n\"Ctrl+Opt+M\" = { bundle = \"com.x\" }\n\"ctrl+opt+t\" = { bundle = \"com.y\" }\n");
    EXPECT_TRUE(run({"hotkey", "set", "opt+ctrl+m", "com.x"}).ok());
    EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"com.y\" }\n\"ctrl+opt+m\" = { bundle = \"com.x\" }\n");

    // Held by another app under another spelling: a conflict, and nothing changes.
    const std::string held = "[hotkeys]\n\"Ctrl+Opt+M\" = { bundle = \"com.x\" }\n";
    setConfig(held);
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.z"}), failure(6, "Ctrl+Alt+M is already used.", "conflict"));
    EXPECT_EQ(text(), held);

    // The desktop's words, in the file and on the command line, are the same chord; the file
    // gets the canonical text and a refusal names the chord as keys.
    setConfig("[hotkeys]\n\"Super+Ctrl+Alt+M\" = { bundle = \"com.x\" }\n");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+META+alt+m", "com.z"}),
              failure(6, "Ctrl+Alt+Super+M is already used.", "conflict"));
    EXPECT_EQ(run({"hotkey", "set", "control+alt+win+m", "com.x"}), bound("Ctrl+Alt+Super+M", "ctrl+opt+cmd+m", "com.x"));
    EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+cmd+m\" = { bundle = \"com.x\" }\n");
}

TEST_F(RouterTest, HotkeySetForABundleWritesHotkeys) {
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+t", "com.example.editor"}), bound("Ctrl+Alt+T", "ctrl+opt+t", "com.example.editor"));
    EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"com.example.editor\" }\n");
    EXPECT_TRUE(run({"hotkey", "set", "ctrl+opt+t", "com.example.editor"}).ok());
    EXPECT_EQ(text(), "[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"com.example.editor\" }\n");
}

TEST_F(RouterTest, HotkeySetFailures) {
    setConfig(std::string(mailText) + "hotkey = \"ctrl+opt+m\"\n");
    const std::string before = text();
    const std::vector<std::pair<std::vector<std::string>, CommandOutput>> cases = {
        {{"hotkey", "set", "ctrl+opt+m", "com.example.editor"}, failure(6, "Ctrl+Alt+M is already used.", "conflict")},
        {{"hotkey", "set", "ctrl+opt+cmd+space", "Mail"},
         failure(6, "Ctrl+Alt+Super+Space is used by Quillbay itself.", "conflict")},
        {{"hotkey", "set", "m", "Mail"}, failure(1, "“m” needs a modifier, or use leader+m.", "usage")},
        {{"hotkey", "set", "ctrl+opt+t", "My Editor"},
         failure(5, "No app named My Editor. Use a web app name or an app id such as com.example.editor.", "not_found")},
    };
    for (const auto& [args, expected] : cases) {
        EXPECT_EQ(run(args), expected) << testing::PrintToString(args);
        EXPECT_EQ(text(), before);
    }
}

TEST_F(RouterTest, HotkeyUnsetRemovesEveryOwnerAsWritten) {
    setConfig(std::string(mailText) + "hotkey = \"opt+ctrl+m\"\n\n[hotkeys]\n\"opt+ctrl+m\" = { bundle = \"com.x\" }\n"
                                      "\"ctrl+opt+t\" = { bundle = \"com.y\" }\n\"ctrl+opt+cmd+g\" = { bundle = \"com.z\" }\n");
    // Answers name the chord as keys; the payload keeps the file's tokens.
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+opt+m", "--yes"}),
              (CommandOutput{0, "Removed Ctrl+Alt+M.", JSONValue::Object{{"chord", "ctrl+opt+m"}}}));
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+alt+super+g", "--yes"}),
              (CommandOutput{0, "Removed Ctrl+Alt+Super+G.", JSONValue::Object{{"chord", "ctrl+opt+cmd+g"}}}));
    EXPECT_EQ(text(), std::string(mailText) + "\n[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"com.y\" }\n");

    EXPECT_EQ(run({"hotkey", "unset", "opt+ctrl+m", "--yes"}), failure(5, "No hotkey Ctrl+Alt+M.", "not_found"));
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+opt+cmd+space", "--yes"}),
              failure(5, "No hotkey Ctrl+Alt+Super+Space.", "not_found"));
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+", "--yes"}).exitCode, 1);
}

TEST_F(RouterTest, HotkeyListLeavesOutBuiltins) {
    setConfig(ConfigFile::defaultText());
    EXPECT_EQ(run({"hotkey", "list"}),
              (CommandOutput{0, "No hotkeys yet.", JSONValue::Object{{"hotkeys", JSONValue::Array{}}}}));
    setConfig(std::string(mailText) + "hotkey = \"opt+ctrl+m\"\n\n[hotkeys]\n\"cmd+opt+t\" = { bundle = \"com.y\" }\n"
                                      "\"nonsense+\" = { bundle = \"com.z\" }\n");
    CommandOutput output = run({"hotkey", "list"});
    EXPECT_EQ(output.message, "ctrl+opt+m\tapp.quillbay.web.mail\nopt+cmd+t\tcom.y");
    EXPECT_EQ(output.payload.canonicalString(),
              R"({"hotkeys":[{"bundleIdentifier":"app.quillbay.web.mail","chord":"ctrl+opt+m","source":"app:mail"},)"
              R"({"bundleIdentifier":"com.y","chord":"opt+cmd+t","source":"hotkeys"}]})");
}

}  // namespace
}  // namespace qb
