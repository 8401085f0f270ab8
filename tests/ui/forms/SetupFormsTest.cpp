// The setup window's rules: rail marks, footer, step counter, agent choices and skill rows.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/appid/AppCatalogue.h"
#include "core/setup/LinuxTerminals.h"
#include "ui/forms/AgentStepChoices.h"
#include "ui/forms/SetupRail.h"
#include "ui/forms/SkillRowText.h"

namespace qb {
namespace {

// Tests the setup window's rules as functions of plain values, without a window or installed
// programs. The rail tests pass a step number through marks(), which writes one letter for each
// step: d for done, c for current, a for the rest. The agent tests turn a configuration and the
// detected programs into preselected choices with load(), then read back the command to store with
// argv(). The last tests cover the skill rows and the terminal lookup that yields such a list of
// terminals.
std::string marks(int step) {
    std::string row;
    for (int i = 0; i < SetupRail::stepCount; ++i) {
        const auto mark = SetupRail::mark(i, step);
        row += mark == SetupRail::Mark::done ? 'd' : mark == SetupRail::Mark::current ? 'c' : 'a';
    }
    return row;
}

TEST(SetupRail, MarksFooterAndContentForInAndOutOfRangeSteps) {
    struct Case {
        int step;
        std::string marks;
        bool back;
        std::string continueTitle;
        SetupStep content;
    };
    // The step is not clamped. At 9 all marks are done and none is current; at -1 none is reached.
    // Both show the welcome content and an ordinary Continue.
    const std::vector<Case> cases = {
        {0, "caaaaa", false, "Continue", SetupStep::welcome},
        {3, "dddcaa", true, "Continue", SetupStep::skillFile},
        {5, "dddddc", true, "Start using Quillbay", SetupStep::done},
        {9, "dddddd", true, "Continue", SetupStep::welcome},
        {-1, "aaaaaa", false, "Continue", SetupStep::welcome},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marks(c.step), c.marks) << c.step;
        EXPECT_EQ(SetupRail::showsBack(c.step, false), c.back) << c.step;
        // With the second argument true there is no way back and no finishing title, whatever the
        // step.
        EXPECT_FALSE(SetupRail::showsBack(c.step, true)) << c.step;
        EXPECT_EQ(SetupRail::continueTitle(c.step, false), c.continueTitle) << c.step;
        EXPECT_EQ(SetupRail::continueTitle(c.step, true), "Continue") << c.step;
        EXPECT_EQ(SetupRail::content(c.step), c.content) << c.step;
    }
    EXPECT_EQ(SetupRail::markText(2, 3), "✓");
    // Steps count from 0 while the rail counts from 1, so index 3 reads "4". A step that is done
    // shows the tick instead of its number.
    EXPECT_EQ(SetupRail::markText(3, 3), "4");
    EXPECT_EQ(SetupRail::markText(4, 3), "5");
    EXPECT_EQ(SetupRail::accessibleName(SetupStep::commandLine), "Command line, step 3 of 6");
}

TEST(SetupRail, ContinueAndBackMoveTheCounterByOneAndOnlyTheDoneStepFinishes) {
    // Step 1 alone waits for the second argument; the loop below shows that the other steps let
    // the user go on without it.
    EXPECT_FALSE(SetupRail::canContinue(1, false));
    EXPECT_TRUE(SetupRail::canContinue(1, true));
    for (int step : {0, 2, 3, 4, 5, 9, -1}) EXPECT_TRUE(SetupRail::canContinue(step, false)) << step;

    const auto agent = SetupRail::onContinue(4, false);
    EXPECT_TRUE(agent.commitAgent);
    EXPECT_FALSE(agent.finish);
    EXPECT_EQ(agent.nextStep, 5);  // the done step shows; it is not finished in the same press

    const auto done = SetupRail::onContinue(5, false);
    EXPECT_TRUE(done.finish);
    EXPECT_FALSE(done.commitAgent);
    // Finishing leaves the counter where it is, so the window does not move to a step past the
    // last.
    EXPECT_EQ(done.nextStep, 5);

    // The same press on step 1 reports the end of a regrant when the second argument is true, and
    // does not move on to step 2.
    const auto regrant = SetupRail::onContinue(1, true);
    EXPECT_TRUE(regrant.regrantFinished);
    EXPECT_FALSE(regrant.finish || regrant.commitAgent);
    EXPECT_EQ(regrant.nextStep, 1);

    // The counter moves even outside the range, and finishing is tied to step 5 itself, not to
    // being at or beyond it.
    EXPECT_EQ(SetupRail::onContinue(9, false).nextStep, 10);
    EXPECT_FALSE(SetupRail::onContinue(9, false).finish);
    EXPECT_EQ(SetupRail::onContinue(-1, false).nextStep, 0);
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    // Adding 1 to the largest int, or taking 1 from the smallest, is undefined in C++, so the
    // counter stays at either end.
    EXPECT_EQ(SetupRail::onContinue(top, false).nextStep, top);
    EXPECT_EQ(SetupRail::back(bottom), bottom);
    EXPECT_EQ(SetupRail::back(3), 2);
}

GeneralConfig general(std::vector<std::string> command, std::string terminal) {
    GeneralConfig g;
    g.agentCommand = std::move(command);
    g.terminalBundleIdentifier = std::move(terminal);
    return g;
}

// The order matters: with nothing configured, the first entry of each list is the one preselected.
// The load tests share both lists and expect these exact paths and ids.
const std::vector<SetupAgent> found = {{"Claude", "/home/ann/.local/bin/claude"}, {"Codex", "/usr/bin/codex"}};
const std::vector<SetupTerminal> terminals = {{"GNOME Terminal", "org.gnome.Terminal"}, {"kitty", "kitty"}};

TEST(AgentStepChoices, PreselectsAgentFromTheConfiguredCommand) {
    struct Case {
        std::vector<std::string> command;
        std::vector<SetupAgent> agents;
        std::string selection;
        std::string custom;
        bool field;
    };
    // An agent is matched by its full path, so plain "codex" counts as a custom command although
    // /usr/bin/codex was found. Custom words are quoted one by one, which keeps "big one" a single
    // word when the text is split again. An empty command takes the first agent found, or the
    // empty command field if there is none.
    const std::vector<Case> cases = {
        {{"/usr/bin/codex"}, found, "/usr/bin/codex", "", false},
        {{"codex"}, found, "custom", "'codex'", true},
        {{"claude", "--model", "big one"}, found, "custom", "'claude' '--model' 'big one'", true},
        {{}, found, "/home/ann/.local/bin/claude", "", false},
        {{}, {}, "custom", "", true},
        {{"/usr/bin/codex"}, {}, "custom", "'/usr/bin/codex'", true},
    };
    for (const Case& c : cases) {
        const auto choices = AgentStepChoices::load(general(c.command, "kitty"), c.agents, terminals);
        EXPECT_EQ(choices.agentSelection, c.selection);
        EXPECT_EQ(choices.customCommand, c.custom);
        EXPECT_EQ(choices.showsCommandField(), c.field);
    }
}

TEST(AgentStepChoices, PreselectsTheTerminalAndKeepsAnUnknownOne) {
    struct Case {
        std::string configured;
        std::string selection;
        std::size_t listed;
    };
    // A terminal that is configured but not installed gives way to the first in the list, and the
    // list keeps its two entries. An id the table does not know is selected as it is and makes a
    // third entry.
    const std::vector<Case> cases = {
        {"kitty", "kitty", 2},
        {"Alacritty", "org.gnome.Terminal", 2},           // known to the table, not installed
        {"x-terminal-emulator", "org.gnome.Terminal", 2},  // the default file's, not installed here
        {"com.apple.Terminal", "org.gnome.Terminal", 2},   // what older default files hold
        {"", "org.gnome.Terminal", 2},
        {"io.example.MyTerm", "io.example.MyTerm", 3},  // unknown: kept and offered
    };
    for (const Case& c : cases) {
        const auto choices = AgentStepChoices::load(general({}, c.configured), found, terminals);
        EXPECT_EQ(choices.terminalSelection, c.selection) << c.configured;
        EXPECT_EQ(choices.terminals.size(), c.listed) << c.configured;
    }
    const auto kept = AgentStepChoices::load(general({}, "io.example.MyTerm"), found, terminals);
    // No display name is known for such an id, so it serves as its own title; it is added after
    // the detected terminals.
    EXPECT_EQ(kept.terminals.back(), (SetupTerminal{"io.example.MyTerm", "io.example.MyTerm"}));
}

// The default terminal is offered by what it opens; with nothing found, it is offered alone and
// nothing is said to be detected.
TEST(AgentStepChoices, TheDefaultTerminalIsNamedByTheAppItOpens) {
    struct Case {
        std::vector<SetupTerminal> installed;
        std::string defaultApp;
        std::vector<SetupTerminal> offered;
        std::string caption;
    };
    const SetupTerminal fallback{"Default terminal", "x-terminal-emulator"};
    // The app's name is added in brackets when it tells something new: an empty name, or one equal
    // to the title itself, leaves the title plain. With nothing installed the default is still
    // offered and selected, but the caption is empty.
    const Case cases[] = {
        {{fallback, {"XTerm", "xterm"}},
         "GNOME Terminal",
         {{"Default terminal (GNOME Terminal)", "x-terminal-emulator"}, {"XTerm", "xterm"}},
         "Detected terminal apps: Default terminal (GNOME Terminal), XTerm."},
        {{fallback}, "", {fallback}, "Detected terminal apps: Default terminal."},
        {{fallback}, "Default terminal", {fallback}, "Detected terminal apps: Default terminal."},
        {{}, "GNOME Terminal", {fallback}, ""},
    };
    for (const Case& c : cases) {
        const auto choices = AgentStepChoices::load(general({}, "x-terminal-emulator"), found, c.installed, c.defaultApp);
        EXPECT_EQ(choices.terminals, c.offered) << c.caption;
        EXPECT_EQ(choices.terminalSelection, "x-terminal-emulator") << c.caption;
        EXPECT_EQ(choices.detectedCaption(), c.caption);
    }
}

TEST(AgentStepChoices, ContinueStoresThePathOrTheTypedWords) {
    auto choices = AgentStepChoices::load(general({}, "kitty"), found, terminals);
    // Nothing is configured, so load() has preselected the first agent, and its path is the whole
    // command.
    EXPECT_EQ(choices.argv(), (std::vector<std::string>{"/home/ann/.local/bin/claude"}));
    choices.agentSelection = "custom";
    choices.customCommand = "claude \"big one\" 'x y' a\\ b";
    EXPECT_EQ(choices.argv(), (std::vector<std::string>{"claude", "big one", "x y", "a b"}));
    choices.customCommand = "   ";
    EXPECT_TRUE(choices.argv().empty());
    // With no choice made there is no command to store, just as for a custom command of blanks.
    choices.agentSelection = "";
    EXPECT_TRUE(choices.argv().empty());
}

TEST(AgentStepText, HomeIsShortenedOnlyAtAFolderBoundary) {
    // /home/anna begins with the letters of /home/ann, but the next character is no slash, so it
    // stays whole. A slash at the end of the home folder makes no difference. A home of "/" or ""
    // shortens nothing; otherwise /usr/bin/codex would look like a path in the home folder.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/home/ann/.local/bin/claude", "/home/ann", "~/.local/bin/claude"},
        {"/home/anna/bin/claude", "/home/ann", "/home/anna/bin/claude"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/bin/x", "/home/ann/", "~/bin/x"},
        {"/usr/bin/codex", "/home/ann", "/usr/bin/codex"},
        {"/usr/bin/codex", "/", "/usr/bin/codex"},
        {"/usr/bin/codex", "", "/usr/bin/codex"},
    };
    for (const auto& [path, home, shown] : cases) EXPECT_EQ(AgentStepText::homeRelative(path, home), shown) << path;
    EXPECT_EQ(AgentStepText::foundDetail("/home/ann/bin/claude", "/home/ann"), "found · ~/bin/claude");
    EXPECT_EQ(AgentStepText::fileName("/home/ann/bin/claude"), "claude");
    EXPECT_EQ(AgentStepText::fileName("claude"), "claude");
}

TEST(SkillRowText, StatusButtonsAndTones) {
    using S = SkillInstallStatus;
    using T = SkillRowText::Tone;
    struct Case {
        bool present;
        S status;
        std::string text;
        T tone;
        std::string setupButton;  // "" none; "-" suffix disabled
        std::string install;
        bool remove;
    };
    // When the first value is false the status is ignored: even current reads "Missing" and offers
    // no button. Once installed, the setup window keeps a disabled "Installed" button where the
    // other place has none. Removal is offered for an outdated skill too.
    const std::vector<Case> cases = {
        {false, S::missing, "Missing", T::mute, "", "", false},
        {false, S::current, "Missing", T::mute, "", "", false},
        {true, S::missing, "Not installed", T::mute, "Install", "Install", false},
        {true, S::current, "Installed", T::green, "Installed-", "", true},
        {true, S::outdated, "Update available", T::warn, "Update", "Update", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkillRowText::status(c.present, c.status), c.text);
        EXPECT_EQ(SkillRowText::tone(c.present, c.status), c.tone) << c.text;
        const auto button = SkillRowText::setupButton(c.present, c.status);
        // Folds the optional button into one text, so that a single column tells apart no button,
        // an enabled one and a disabled one.
        EXPECT_EQ(button ? button->title + (button->enabled ? "" : "-") : "", c.setupButton) << c.text;
        EXPECT_EQ(SkillRowText::installButton(c.present, c.status).value_or(""), c.install) << c.text;
        EXPECT_EQ(SkillRowText::showsRemove(c.present, c.status), c.remove) << c.text;
    }
}

TEST(LinuxTerminals, FoundByDesktopFileOrProgramInTableOrder) {
    const auto folders = AppCatalogue::applicationFolders(UserFolders("/home/ann"));

    const std::set<std::string> files = {"/usr/share/applications/org.gnome.Terminal.desktop",
                                         "/usr/share/applications/xterm.desktop"};
    // The search path below is "bin:/usr/bin". Alacritty would be found through the relative entry
    // "bin", and its absence from the result shows that relative entries are not searched.
    const std::set<std::string> programs = {"/usr/bin/kitty", "bin/alacritty"};
    // Both lookups read these sets instead of the disk, so the result does not depend on what the
    // test machine has installed.
    const auto isFile = [&](const std::string& f) { return files.count(f) > 0; };
    const auto isExecutable = [&](const std::string& f) { return programs.count(f) > 0; };
    // GNOME Terminal and XTerm are found by their desktop files and kitty by its program. Kitty
    // still stands between them, because the order is the table's and not that of the way of
    // finding.
    const auto found = LinuxTerminals::installed([&](const LinuxTerminal& t) {
        return LinuxTerminals::isInstalled(t, folders, "bin:/usr/bin", isFile, isExecutable);
    });
    EXPECT_EQ(found, (std::vector<SetupTerminal>{
                         {"GNOME Terminal", "org.gnome.Terminal"}, {"kitty", "kitty"}, {"XTerm", "xterm"}}));
    EXPECT_TRUE(LinuxTerminals::installed([](const LinuxTerminal&) { return false; }).empty());
    EXPECT_EQ(LinuxTerminals::find("com.github.wez.wezterm")->argv,
              (std::vector<std::string>{"wezterm", "start", "--"}));
    EXPECT_FALSE(LinuxTerminals::find("com.apple.Terminal"));
    // The launcher also knows a terminal by its other ids; the setup's lookup does not.
    EXPECT_FALSE(LinuxTerminals::find("org.alacritty"));
    // The other id leads to the same table entry, so the caller gets back the entry's own
    // desktopId.
    EXPECT_EQ(LinuxTerminals::known("org.alacritty")->desktopId, "Alacritty");
    EXPECT_EQ(LinuxTerminals::known("kitty")->desktopId, "kitty");
    EXPECT_FALSE(LinuxTerminals::known("com.apple.Terminal"));
}

}  // namespace
}  // namespace qb
