/*
 * Checks the rules behind the setup flow as plain values, with no window or real disk access. The
 * decision tests feed flags or button clicks to small types and compare the answer. The
 * SetupChoices tests move from fixed tables of agents and terminals to the lookups built on them:
 * a PATH string and a home folder become a list of search folders, and a caller-supplied predicate
 * says what is installed. The step and layout tests pin text, numbering and sizes, so a changed
 * constant must be changed here too. No test depends on state left by another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/setup/AccessibilityGrant.h"
#include "core/setup/PermissionOpenPlan.h"
#include "core/setup/SetupChoices.h"
#include "core/setup/SetupLayout.h"
#include "core/setup/SetupSettingsSession.h"
#include "core/setup/SetupStep.h"

namespace qb {
namespace {

// The running build is fixed at "42". A missing record counts as a different build, so {complete,
// untrusted, none} asks again just as a recorded "41" does, while a recorded "42" stays quiet.
// Trust or an unfinished onboarding overrides the build comparison: both give false even with "41"
// recorded.
TEST(AccessibilityGrant, AsksAgainOnlyWhenCompleteUntrustedAndBuildDiffers) {
    using Build = std::optional<std::string>;
    // onboardingComplete, trusted, recorded build, expected
    const std::vector<std::tuple<bool, bool, Build, bool>> cases = {
        {true, false, std::nullopt, true},
        {true, false, Build("41"), true},
        {true, false, Build("42"), false},
        {true, true, std::nullopt, false},
        {true, true, Build("41"), false},
        {false, false, std::nullopt, false},
        {false, false, Build("41"), false},
        {false, true, Build("42"), false},
    };
    for (const auto& [complete, trusted, recorded, expected] : cases) {
        // The inputs are streamed after the comparison because the rows share one assertion;
        // without them a failure would not tell which row broke.
        EXPECT_EQ(AccessibilityGrant::shouldAskAgain(complete, trusted, "42", recorded), expected)
            << complete << trusted << recorded.value_or("<none>");
    }
}

// The argument has no influence on the result: both calls must give a plan with both fields true.
TEST(PermissionOpenPlan, AlwaysOpensAndPlaces) {
    EXPECT_EQ(PermissionOpenPlan::opening(false), (PermissionOpenPlan{true, true}));
    EXPECT_EQ(PermissionOpenPlan::opening(true), (PermissionOpenPlan{true, true}));
}

// The session keeps one flag across clicks, so the order of calls matters. The first two clicks
// must leave it false, the absent one sets it, and the last two must not clear it.
TEST(SetupSettingsSession, OnlyAnAbsentWindowSetsTheFlagAndItStaysSet) {
    SetupSettingsSession session;
    session.noteButtonClick(SettingsPresence::visible);
    // An unknown presence is handled like a visible window: without proof that the window was
    // absent, the session must not claim to have opened it.
    session.noteButtonClick(SettingsPresence::unknown);
    EXPECT_FALSE(session.closesSystemSettingsOnGrant());
    session.noteButtonClick(SettingsPresence::absent);
    EXPECT_TRUE(session.openedByQuillbay);
    // These clicks find a window that may be the one opened by the earlier click, so they must not
    // undo what that click recorded.
    session.noteButtonClick(SettingsPresence::visible);
    session.noteButtonClick(SettingsPresence::unknown);
    EXPECT_TRUE(session.closesSystemSettingsOnGrant());
}

TEST(SetupChoices, FixedTablesAndAddresses) {
    EXPECT_EQ(SetupChoices::customAgentID, "custom");
    // The addresses are compared as whole strings because macOS picks the privacy pane from the
    // part after the question mark; a typo there would still compile.
    EXPECT_EQ(SetupChoices::accessibilitySettingsURL,
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(SetupChoices::inputMonitoringSettingsURL,
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent");
    // The second field is the bare command name. The installed-agent lookup joins it to each
    // search folder and returns the full path in its place.
    const std::vector<SetupAgent> agents = {{"Claude", "claude"},   {"Codex", "codex"},
                                            {"Cursor Agent", "cursor-agent"}, {"Gemini", "gemini"},
                                            {"OpenCode", "opencode"}, {"Aider", "aider"}};
    EXPECT_EQ(SetupChoices::agents(), agents);
    std::vector<std::string> names;
    std::set<std::string> ids;
    // The names go into a vector to check their order and the ids into a set to check that they
    // differ: two equal ids would leave fewer than seven entries.
    for (const SetupTerminal& t : SetupChoices::terminals()) {
        names.push_back(t.name);
        ids.insert(t.id());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Terminal", "iTerm", "Ghostty", "Warp", "WezTerm", "Alacritty",
                                               "kitty"}));
    EXPECT_EQ(ids.size(), 7u);
    // Compares whole entries, so a name paired with the wrong bundle id fails here although the
    // name and id checks above would pass.
    const std::vector<SetupTerminal> terminals = {
        {"Terminal", "com.apple.Terminal"},         {"iTerm", "com.googlecode.iterm2"},
        {"Ghostty", "com.mitchellh.ghostty"},       {"Warp", "dev.warp.Warp-Stable"},
        {"WezTerm", "com.github.wez.wezterm"},      {"Alacritty", "org.alacritty"},
        {"kitty", "net.kovidgoyal.kitty"},
    };
    EXPECT_EQ(SetupChoices::terminals(), terminals);
}

TEST(SetupChoices, CommandDirectoriesSkipEmptyAndRepeatedFolders) {
    // PATH folders come first, then the fixed extras: /opt/homebrew/bin, /usr/local/bin, and
    // .local/bin and bin under home. Here the empty part between the two colons is dropped, and
    // /usr/local/bin is not added again since PATH already gave it.
    EXPECT_EQ(SetupChoices::commandDirectories("/usr/local/bin::/usr/bin", "/home/ann"),
              (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/opt/homebrew/bin", "/home/ann/.local/bin",
                                        "/home/ann/bin"}));
    // An empty PATH still leaves the four extras, so the lookups have folders to search.
    EXPECT_EQ(SetupChoices::commandDirectories("", "/h"),
              (std::vector<std::string>{"/opt/homebrew/bin", "/usr/local/bin", "/h/.local/bin", "/h/bin"}));
    // The first appearance fixes the position: /h/bin stays at the front, where PATH put it, and
    // is left out of the extras at the end. The leading and trailing colons give empty parts, and
    // the second /a is a repeat.
    EXPECT_EQ(SetupChoices::commandDirectories(":/h/bin:/a:/a:", "/h"),
              (std::vector<std::string>{"/h/bin", "/a", "/opt/homebrew/bin", "/usr/local/bin", "/h/.local/bin"}));
    // Relative folders ("bin", ".", "node_modules/.bin") would resolve against the launch
    // script's folder, not the one searched: skipped.
    EXPECT_EQ(SetupChoices::commandDirectories("bin:.:/a:node_modules/.bin:~/x", "/h"),
              (std::vector<std::string>{"/a", "/opt/homebrew/bin", "/usr/local/bin", "/h/.local/bin", "/h/bin"}));
}

// Two orders are at work. Folder order decides which copy of one agent wins: codex is found in
// /usr/local/bin before /home/ann/bin. Table order decides the result list: Aider comes last
// although its folder is searched first. The gemini in /opt/x is not found because that folder is
// not searched.
TEST(SetupChoices, InstalledAgentsTakeTheEarliestFolderInTableOrder) {
    const std::set<std::string> executables = {"/usr/local/bin/codex", "/home/ann/bin/codex", "/usr/bin/aider",
                                               "/home/ann/.local/bin/claude", "/opt/x/gemini"};
    // Records each path the lookup asks about, so the test can check how the paths are spelled as
    // well as what was found.
    std::vector<std::string> asked;
    const auto isExecutable = [&](const std::string& path) {
        asked.push_back(path);
        return executables.count(path) > 0;
    };
    EXPECT_EQ(SetupChoices::installedAgents("/usr/bin/:/usr/local/bin", "/home/ann", isExecutable),
              (std::vector<SetupAgent>{{"Claude", "/home/ann/.local/bin/claude"},
                                       {"Codex", "/usr/local/bin/codex"},
                                       {"Aider", "/usr/bin/aider"}}));
    EXPECT_EQ(asked.front(), "/usr/bin/claude");  // a trailing slash does not double
    // With nothing executable the list is empty; there is no default agent, unlike the terminal
    // lookup below.
    EXPECT_TRUE(SetupChoices::installedAgents("", "/h", [](const std::string&) { return false; }).empty());
}

TEST(SetupChoices, InstalledTerminalsFallBackToTerminal) {
    // The list never comes back empty here: when the predicate rejects every id, Terminal is
    // offered anyway.
    EXPECT_EQ(SetupChoices::installedTerminals([](const std::string&) { return false; }),
              (std::vector<SetupTerminal>{{"Terminal", "com.apple.Terminal"}}));
    // The fallback applies only when nothing is found, so Terminal is absent here. The two hits
    // follow the table, iTerm before Alacritty, not the order in the predicate.
    EXPECT_EQ(SetupChoices::installedTerminals(
                  [](const std::string& id) { return id == "org.alacritty" || id == "com.googlecode.iterm2"; }),
              (std::vector<SetupTerminal>{{"iTerm", "com.googlecode.iterm2"}, {"Alacritty", "org.alacritty"}}));
}

// Raw values count from 0 and the shown numbers from 1: commandLine has raw value 2, number 3 and
// caption "STEP 3 OF 6". Adding a step changes the total in every caption.
TEST(SetupStep, TitlesNumbersCaptionsAndRawValues) {
    const std::vector<std::tuple<SetupStep, std::string, int, std::string>> cases = {
        {SetupStep::welcome, "Welcome", 1, "STEP 1 OF 6"},
        {SetupStep::accessibility, "Window access", 2, "STEP 2 OF 6"},
        {SetupStep::commandLine, "Command line", 3, "STEP 3 OF 6"},
        {SetupStep::skillFile, "Skill file", 4, "STEP 4 OF 6"},
        {SetupStep::agentHotkey, "Agent hotkey", 5, "STEP 5 OF 6"},
        {SetupStep::done, "Done", 6, "STEP 6 OF 6"},
    };
    // ASSERT stops the test here on a mismatch, because the loop indexes allCases by the length of
    // the expected table.
    ASSERT_EQ(SetupSteps::allCases.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [step, title, number, eyebrow] = cases[i];
        EXPECT_EQ(SetupSteps::allCases[i], step);
        EXPECT_EQ(SetupSteps::fromRawValue(static_cast<int>(i)), step);
        EXPECT_EQ(SetupSteps::title(step), title);
        EXPECT_EQ(SetupSteps::number(step), number);
        EXPECT_EQ(SetupSteps::eyebrow(step), eyebrow);
        // With false as second argument, the accessibility step is the one that holds the user
        // back; with true, no step does.
        EXPECT_EQ(SetupSteps::canContinue(step, false), step != SetupStep::accessibility);
        EXPECT_TRUE(SetupSteps::canContinue(step, true));
    }
    // Covers both sides of the valid range 0 to 5; 6 is the first value past done.
    for (int raw : {-1, 6, 7, 1000}) EXPECT_EQ(SetupSteps::fromRawValue(raw), std::nullopt) << raw;
}

// The numbers hang together: 280 for the video, 330 below it and 64 of chrome add up to the window
// height of 674, and 448 by 280 is a ratio of 8 to 5.
TEST(SetupLayout, DerivedMetricsKeepTheirValues) {
    EXPECT_EQ(SetupLayout::contentWidth, 522);
    EXPECT_EQ(SetupLayout::stackBelowVideo, 330);
    EXPECT_EQ(SetupLayout::chromeHeight, 64);
    EXPECT_EQ(SetupLayout::videoHeight, 280);
    EXPECT_EQ(SetupLayout::videoWidth, 448);
    EXPECT_EQ(SetupLayout::windowHeight, 674);
}

}  // namespace
}  // namespace qb
