// The first-run setup window on the real controller: the rail and footer at every step, the
// automatic advance once window access turns on, the re-grant form, the link, skill and agent
// steps, and the end of setup written into config.toml.
#include <gmock/gmock.h>

#include <QComboBox>

#include <QPointer>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "WindowsFixture.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "core/setup/WindowAccessText.h"
#include "ui/TextFits.h"
#include "ui/chrome/ChromeContainer.h"
#include "ui/chrome/PanelTopChrome.h"
#include "ui/setup/AccessibilityDemo.h"
#include "ui/setup/AccessibilityStatus.h"
#include "ui/setup/AccessibilityStep.h"
#include "ui/setup/AgentChoiceRow.h"
#include "ui/setup/AgentHotkeyStep.h"
#include "ui/setup/HintSwitch.h"
#include "ui/setup/OnboardingView.h"
#include "ui/setup/RailRow.h"
#include "ui/setup/SetupSkillRow.h"
#include "ui/setup/SkillFileStep.h"
#include "ui/setup/StepMark.h"
#include "ui/setup/SwitchOnHint.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class OnboardingViewTest : public WindowsFixture {
protected:
    // The command-line step looks for quillbay on the PATH: none is there unless a test puts it.
    OnboardingViewTest() : path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", (home + "/no-programs").c_str(), 1);
    }
    ~OnboardingViewTest() override { ::setenv("PATH", path_.c_str(), 1); }
    void openSetup(std::optional<std::int64_t> probe = std::nullopt, bool probeMode = false) {
        if (!model) launch(probeMode);
        auto* setup = new OnboardingView(*model, probe);
        setup->setAgentChoiceSource([this](const GeneralConfig& general) {
            return AgentStepChoices::load(general, agents, terminals);
        });
        open(setup);
    }
    OnboardingView& setup() { return *static_cast<OnboardingView*>(view.get()); }
    const std::string path_;
    QAbstractButton* continueButton() { return find<QAbstractButton>("continue"); }
    QAbstractButton* back() { return find<QAbstractButton>("back"); }
    std::string marks() {
        std::string row;
        for (int i = 0; i < 6; ++i) {
            const std::string name = "rail-" + std::to_string(i);
            const auto mark = find<RailRow>(name.c_str())->mark()->mark();
            row += mark == SetupRail::Mark::done ? 'd' : mark == SetupRail::Mark::current ? 'c' : 'a';
        }
        return row;
    }
    void grant(bool on) {
        desktop.model.accessibilityTrusted = on;
        model->census();
        settle();
    }

    std::vector<SetupAgent> agents;
    std::vector<SetupTerminal> terminals = {{"GNOME Terminal", "org.gnome.Terminal"}, {"kitty", "kitty"}};
};

TEST_F(OnboardingViewTest, ProbeStepOpensThereWithTheRailMarkedAndBackShown) {
    openSetup(3);
    EXPECT_EQ(marks(), "dddcaa");
    EXPECT_TRUE(back()->isVisibleTo(view.get()));
    EXPECT_EQ(continueButton()->text(), "Continue");
    EXPECT_NE(dynamic_cast<SkillFileStep*>(setup().content()), nullptr);
    EXPECT_EQ(find<RailRow>("rail-3")->accessibleName(), "Skill file, step 4 of 6");
    EXPECT_EQ(find<QLabel>(setup().content(), "eyebrow")->text(), "STEP 4 OF 6");
}

TEST_F(OnboardingViewTest, ProbeValuesOutsideTheStepsShowTheWelcome) {
    openSetup(9);
    EXPECT_EQ(marks(), "dddddd");
    EXPECT_TRUE(back()->isVisibleTo(view.get()));
    EXPECT_TRUE(continueButton()->isEnabled());
    EXPECT_EQ(setup().content()->objectName(), "welcomeStep");
    press(back());
    EXPECT_EQ(setup().step(), 8);
}

TEST_F(OnboardingViewTest, GalleryOfEveryStep) {
    std::filesystem::create_directories(home + "/.claude");
    agents = {{"Claude", home + "/.local/bin/claude"}, {"Codex", "/usr/bin/codex"}};
    openSetup(0);
    for (int step = 0; step < 6; ++step) {
        if (step == 1) grant(true);
        gallery("setup-" + std::to_string(step + 1));
        if (step < 5) press(continueButton());
    }
    EXPECT_EQ(setup().step(), 5);
    EXPECT_EQ(continueButton()->text(), "Start using Quillbay");
}

TEST_F(OnboardingViewTest, WrappedTextsLeaveTheStepsSpacingAndNoMore) {
    struct Case {
        int probe;
        const char* lower;  // the item under the title: a text's start, or a control's name
    };
    const Case cases[] = {{2, "Link it into"}, {3, "Install the Quillbay skill"}, {4, "agentChord"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe + 1);
        openSetup(c.probe);
        QWidget* content = setup().content();
        QWidget* lower = content->findChild<QWidget*>(c.lower);
        if (!lower) lower = label(content, c.lower);
        EXPECT_EQ(gapBelowText(find(content, "eyebrow"), find(content, "stepTitle")), 16);
        EXPECT_EQ(gapBelowText(find(content, "stepTitle"), lower), 16);
    }
    EXPECT_EQ(gapBelowText(find(setup().content(), "agentChord"), label(setup().content(), "opens your command")), 16);
}

TEST_F(OnboardingViewTest, TheFooterTheRailAndTheDoneCardDrawWhole) {
    // In a chrome container of the slim panel look, with its window buttons showing.
    launch();
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new ChromeContainer;
    layout->addWidget(container);
    container->setContent(new OnboardingView(*model, 1));
    open(window);
    send(container->topChrome(), QEvent::MouseMove, {40, 10});
    auto* brand = find("brand");
    ASSERT_TRUE(waitFor([&] { return brand->contentsMargins().left() == 62; }));
    QApplication::processEvents();
    auto* name = find<QLabel>("brandName");
    auto* rail = find("rail");
    EXPECT_GE(name->width(), name->sizeHint().width());  // "Quillbay" whole, its "y" included
    EXPECT_LE(name->mapTo(rail, QPoint(name->width(), 0)).x(), rail->width() - 1);

    // Back and Continue stand apart.
    auto* back = find("back");
    auto* next = find("continue");
    EXPECT_EQ(next->mapTo(view.get(), QPoint()).x() - back->mapTo(view.get(), QPoint(back->width(), 0)).x(), 8);

    openSetup(5);
    expectCardEndsOnItsHairline(find(setup().content(), "summary"));
}

TEST_F(OnboardingViewTest, WindowAccessTurningOnMovesOnByItselfOnlyFromItsStep) {
    desktop.model.accessibilityTrusted = false;
    openSetup();
    EXPECT_FALSE(back()->isVisibleTo(view.get()));
    press(continueButton());
    ASSERT_EQ(setup().step(), 1);
    EXPECT_FALSE(continueButton()->isEnabled());
    pressReturn(view.get());  // Return presses Continue only while it is enabled
    EXPECT_EQ(setup().step(), 1);
    QPointer<AccessibilityStatus> status = find<AccessibilityStatus>(setup().content(), "accessibilityStatus");
    EXPECT_EQ(status->text(), "Window access is off");

    desktop.model.accessibilityTrusted = true;
    model->census();
    // Read before any event runs: the step moves on only 0.65 s later.
    EXPECT_EQ(status->text(), "Window access is on");
    EXPECT_TRUE(continueButton()->isEnabled());
    EXPECT_TRUE(setup().advancePending());
    EXPECT_EQ(setup().step(), 1);
    ASSERT_TRUE(waitFor([&] { return setup().step() == 2; }));
    EXPECT_EQ(setup().content()->objectName(), "commandLineStep");

    // Back during the wait: the pending advance finds another step and does nothing.
    grant(false);
    press(back());
    grant(true);
    ASSERT_TRUE(setup().advancePending());
    press(back());
    EXPECT_EQ(setup().step(), 0);
    ASSERT_TRUE(waitFor([&] { return !setup().advancePending(); }));
    EXPECT_EQ(setup().step(), 0);

    // Access granted while a later step shows: no advance.
    press(continueButton());
    press(continueButton());
    grant(false);
    grant(true);
    EXPECT_FALSE(setup().advancePending());
    EXPECT_EQ(setup().step(), 2);
}

TEST_F(OnboardingViewTest, WindowAccessStepTellsWhatHoldsWithNothingToPress) {
    struct Case {
        bool trusted, wayland;
        const char* status;
        const char* detail;
    };
    const Case cases[] = {
        {true, false, "Window access is on", "A window manager runs, so Quillbay can move and resize your windows."},
        {false, false, "Window access is off",
         "No window manager runs yet. Once one runs (your desktop session starts one), this step moves on by itself."},
        {false, true, "Window access is off",
         "Quillbay needs an X11 session, and this is a Wayland one: log out, pick an X11 session at the login screen "
         "(such as \"GNOME on Xorg\" under the gear button), and log in again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        view.reset();
        model.reset();
        desktop.model.accessibilityTrusted = c.trusted;
        desktop.model.waylandSession = c.wayland;
        openSetup();
        press(continueButton());
        ASSERT_EQ(setup().step(), 1);
        QWidget* step = setup().content();
        EXPECT_EQ(find<QLabel>(step, "stepTitle")->text(), "Window access");
        EXPECT_EQ(find<AccessibilityStatus>(step, "accessibilityStatus")->text(), c.status);
        EXPECT_EQ(find<QLabel>(step, "accessDetail")->text(), c.detail);
        EXPECT_EQ(find<QLabel>(step, "accessDetail")->textFormat(), Qt::PlainText);
        // No settings pane to open and no list to drag into: nothing in the step is pressable.
        EXPECT_TRUE(step->findChildren<QAbstractButton*>().isEmpty());
        EXPECT_EQ(continueButton()->isEnabled(), c.trusted);
        // The rail names the step as its title does.
        EXPECT_EQ(find<RailRow>("rail-1")->accessibleName(), "Window access, step 2 of 6");
        // Every line shows whole, the last words of the longest texts included.
        EXPECT_THAT(clippedTexts(view.get()), IsEmpty());
        // The hint's switch shows the state the line under it names: held on while access is
        // on (regression: it went on looping on and off), looping while it is off.
        auto* hint = static_cast<AccessibilityStep*>(step)->demo()->hint();
        std::set<double> shown;
        for (double seconds : {0.0, 0.4, 1.0, 1.6, 2.0}) {
            hint->showTime(seconds);
            shown.insert(hint->hintSwitch()->progress());
        }
        if (c.trusted) {
            EXPECT_EQ(shown, std::set<double>{1.0});
        } else {
            EXPECT_GT(shown.size(), 2U);
            EXPECT_EQ(*shown.begin(), 0.0);
        }
        // Reached with access already on, the step stays until Continue or Return.
        EXPECT_FALSE(setup().advancePending());
        gallery(std::string("setup-access-") + (c.trusted ? "on" : c.wayland ? "wayland" : "off"));
        if (c.trusted) {
            pressReturn(view.get());
            EXPECT_EQ(setup().step(), 2);
        }
    }
}

TEST_F(OnboardingViewTest, TheWindowAccessTextsGrowWithTheirLinesWhenTheyChange) {
    // The detail starts with the short sentence of access on, then takes the longer ones.
    desktop.model.accessibilityTrusted = true;
    openSetup(1);
    auto* detail = find<QLabel>(setup().content(), "accessDetail");
    const int shortHeight = detail->height();
    grant(false);
    EXPECT_EQ(detail->text().toStdString(), std::string(WindowAccessText::offDetail));
    EXPECT_GT(detail->height(), shortHeight);
    EXPECT_THAT(clippedTexts(view.get()), IsEmpty());
    view.reset();
    model.reset();
    desktop.model.waylandSession = true;
    openSetup(1);
    EXPECT_EQ(find<QLabel>(setup().content(), "accessDetail")->text().toStdString(),
              std::string(WindowAccessText::waylandSession));
    EXPECT_THAT(clippedTexts(view.get()), IsEmpty());
}

TEST_F(OnboardingViewTest, ReGrantFormShowsTheAccessibilityStepAloneAndEndsByItself) {
    desktop.model.accessibilityTrusted = false;
    launch();
    model->setRegrantingAccessibility(true);
    openSetup();
    EXPECT_EQ(setup().step(), 1);
    EXPECT_FALSE(back()->isVisibleTo(view.get()));
    EXPECT_EQ(continueButton()->text(), "Continue");
    EXPECT_FALSE(continueButton()->isEnabled());
    grant(true);
    ASSERT_TRUE(waitFor([&] { return !model->regrantingAccessibility(); }));
    EXPECT_EQ(setup().step(), 1);
}

TEST_F(OnboardingViewTest, LinkingWithoutTheToolShowsTheFailureInBothPlaces) {
    launch();
    grant(true);
    model->setProgramPath(home + "/nowhere/QuillbayMenu");
    openSetup(2);
    press(find<QAbstractButton>(setup().content(), "linkQuillbay"));
    auto* line = find<StatusLine>(setup().content(), "linkStatus");
    EXPECT_TRUE(line->isVisibleTo(view.get()));
    EXPECT_EQ(line->kind(), StatusLine::Kind::err);
    EXPECT_EQ(line->textLabel()->text().toStdString(), model->banner());
    EXPECT_FALSE(model->bannerIsSuccess());
    EXPECT_EQ(model->banner(), "The quillbay command is not in this build.");
    // The message outlives the step: back and forth, it is still there.
    press(back());
    press(continueButton());
    EXPECT_EQ(find<StatusLine>(setup().content(), "linkStatus")->textLabel()->text(), line->textLabel()->text());
}

// Regression: with quillbay already on the PATH, the step still offered "Link quillbay". It says
// where the command is instead, the home folder as "~" (regression: the full path); a file
// named quillbay that is no program, or a PATH entry that is not absolute, does not count.
TEST_F(OnboardingViewTest, TheCommandLineStepSaysWhenQuillbayIsAlreadyOnThePath) {
    const std::string bin = home + "/bin", other = home + "/other";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(other + "/quillbay");  // a folder, not the command
    std::ofstream(bin + "/quillbay") << "#!/bin/sh\n";
    struct Case {
        std::string path;
        std::string shown;  // the status line; empty: none, and the Link button
    };
    const Case cases[] = {
        {"/nowhere:" + other + ":" + bin + ":/usr/bin", "quillbay is already on your PATH at ~/bin/quillbay"},
        {"/nowhere:" + other, ""},
        {"bin:/nowhere", ""},
    };
    for (const bool executable : {false, true}) {
        std::filesystem::permissions(bin + "/quillbay", executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + (executable ? " (executable)" : ""));
            ::setenv("PATH", c.path.c_str(), 1);
            openSetup(2);
            auto* line = find<StatusLine>(setup().content(), "linkStatus");
            const std::string shown = executable ? c.shown : "";
            EXPECT_EQ(find(setup().content(), "linkQuillbay")->isVisibleTo(view.get()), shown.empty());
            EXPECT_EQ(line->isVisibleTo(view.get()), !shown.empty());
            if (shown.empty()) continue;
            EXPECT_EQ(line->kind(), StatusLine::Kind::ok);
            EXPECT_EQ(line->textLabel()->text().toStdString(), shown);
            gallery("setup-3-on-path");
        }
    }
}

TEST_F(OnboardingViewTest, SkillRowsFollowTheControllerAfterAnInstall) {
    std::filesystem::create_directories(home + "/.claude");
    openSetup(3);
    auto* step = static_cast<SkillFileStep*>(setup().content());
    ASSERT_FALSE(step->rows().empty());
    SetupSkillRow* claude = nullptr;
    for (SetupSkillRow* row : step->rows()) {
        if (row->row().folder == "~/.claude/skills") claude = row;
        if (!row->row().present) {
            EXPECT_EQ(find<QLabel>(row, "status")->text(), "Missing");
            EXPECT_FALSE(find(row, "install")->isVisibleTo(view.get()));
        }
    }
    ASSERT_NE(claude, nullptr);
    EXPECT_EQ(find<QLabel>(claude, "status")->text(), "Not installed");
    auto* install = find<QAbstractButton>(claude, "install");
    EXPECT_EQ(install->text(), "Install");
    press(install);
    EXPECT_TRUE(std::filesystem::exists(home + "/.claude/skills/quillbay/SKILL.md"));
    EXPECT_EQ(step->rows().front(), claude);  // the same row, updated in place
    EXPECT_EQ(find<QLabel>(claude, "status")->text(), "Installed");
    EXPECT_EQ(install->text(), "Installed");
    EXPECT_FALSE(install->isEnabled());
}

// Regression: with none of the agent folders on the computer the step still offered "Install
// all", which did nothing, beside "only in the folders you choose". The folders found here each
// have their button, "Install all" shows while one of them lacks the skill, and with none found
// the step says where to install it later.
TEST_F(OnboardingViewTest, TheSkillStepOffersInstallAllOnlyForFoldersFoundHere) {
    openSetup(3);
    auto* step = static_cast<SkillFileStep*>(setup().content());
    auto* installAll = find<QAbstractButton>(step, "installAll");
    auto* none = find<QLabel>(step, "noSkillFolder");
    ASSERT_NE(none, nullptr);
    ASSERT_FALSE(step->rows().empty());
    for (SetupSkillRow* row : step->rows()) EXPECT_FALSE(find(row, "install")->isVisibleTo(view.get()));
    EXPECT_FALSE(installAll->isVisibleTo(view.get()));
    EXPECT_TRUE(none->isVisibleTo(view.get()));
    EXPECT_EQ(none->text().toStdString(), "None of these folders is on this computer yet. Once your agent has made its "
                                          "folder, install the skill from Settings \u203A Agents.");
    gallery("setup-4-no-folder");

    std::filesystem::create_directories(home + "/.claude");
    model->refreshSkills();
    settle();
    EXPECT_FALSE(none->isVisibleTo(view.get()));
    EXPECT_TRUE(installAll->isVisibleTo(view.get()));
    EXPECT_TRUE(installAll->isEnabled());
    press(installAll);
    EXPECT_TRUE(std::filesystem::exists(home + "/.claude/skills/quillbay/SKILL.md"));
    EXPECT_TRUE(installAll->isVisibleTo(view.get()));
    EXPECT_FALSE(installAll->isEnabled());  // every folder found holds it
}

TEST_F(OnboardingViewTest, TheSkillStepReadsFoldersMadeAfterStart) {
    openSetup(2);
    std::filesystem::create_directories(home + "/.codex");
    press(continueButton());
    auto* step = static_cast<SkillFileStep*>(setup().content());
    SetupSkillRow* codex = nullptr;
    for (SetupSkillRow* row : step->rows()) {
        if (row->row().folder == "~/.codex/skills") codex = row;
    }
    ASSERT_NE(codex, nullptr);
    EXPECT_EQ(find<QLabel>(codex, "status")->text(), "Not installed");
    EXPECT_TRUE(find(codex, "install")->isVisibleTo(view.get()));
}

TEST_F(OnboardingViewTest, AgentStepStoresTheChoiceOnContinueAndKeepsItAcrossBack) {
    agents = {{"Claude", home + "/.local/bin/claude"}};
    openSetup(3);
    press(continueButton());
    auto* step = static_cast<AgentHotkeyStep*>(setup().content());
    ASSERT_EQ(step->agentRows().size(), 2u);
    EXPECT_TRUE(step->agentRows()[0]->selected());  // nothing configured: the first found
    EXPECT_EQ(find<QLabel>(step->agentRows()[0], "found")->text(), "found · ~/.local/bin/claude");
    EXPECT_FALSE(find(step, "customCommand")->isVisibleTo(view.get()));

    press(step->agentRows()[1]);
    EXPECT_TRUE(find(step, "customCommand")->isVisibleTo(view.get()));
    typeInto(find<QLineEdit>(step, "customCommand"), "aider --model 'big one'");
    EXPECT_THAT(configText(), Not(HasSubstr("aider")));  // nothing stored before Continue
    press(back());
    press(continueButton());
    step = static_cast<AgentHotkeyStep*>(setup().content());
    EXPECT_EQ(find<QLineEdit>(step, "customCommand")->text(), "aider --model 'big one'");
    EXPECT_TRUE(step->agentRows()[1]->selected());

    press(continueButton());
    EXPECT_EQ(setup().step(), 5);
    EXPECT_THAT(configText(), HasSubstr("agent_command = [\"aider\", \"--model\", \"big one\"]"));
    EXPECT_THAT(configText(), HasSubstr("terminal_bundle_id = \"org.gnome.Terminal\""));

    press(back());
    press(find<AgentHotkeyStep>(view.get(), "agentHotkeyStep")->agentRows()[0]);
    press(continueButton());
    EXPECT_THAT(configText(), HasSubstr("agent_command = [\"" + home + "/.local/bin/claude\"]"));
}

// Regression: the caption "Detected terminal apps" stood under the picker with nothing under it.
// It names the terminals found here, and is left out when none was (the picker then offers the
// system's default terminal).
TEST_F(OnboardingViewTest, TheAgentStepNamesTheTerminalsItFoundUnderThePicker) {
    struct Case {
        std::vector<SetupTerminal> found;
        QStringList offered;
        QString caption;  // empty: none shows
    };
    const Case cases[] = {
        {terminals, {"GNOME Terminal", "kitty"}, "Detected terminal apps: GNOME Terminal, kitty."},
        {{}, {"Default terminal"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        terminals = c.found;
        openSetup(3);
        press(continueButton());
        auto* picker = find<QComboBox>(setup().content(), "terminalPicker");
        ASSERT_NE(picker, nullptr);
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i) offered << picker->itemText(i);
        EXPECT_EQ(offered.join(", ").toStdString(), c.offered.join(", ").toStdString());
        auto* caption = setup().content()->findChild<QLabel*>("detectedTerminals");
        EXPECT_EQ((caption ? caption->text() : QString()).toStdString(), c.caption.toStdString());
        for (QLabel* label : setup().content()->findChildren<QLabel*>()) {
            if (label == caption) continue;
            EXPECT_FALSE(label->text().startsWith("Detected")) << label->text().toStdString();
        }
        gallery(c.found.empty() ? "setup-5-no-terminal" : "setup-5-terminals");
    }
}

// Regression: the welcome and last steps showed a chord the desktop holds (IceWM's
// Ctrl+Alt+Space) as if it worked.
TEST_F(OnboardingViewTest, ChordsTheDesktopHoldsAreStruckWithALineThatSaysSo) {
    for (std::string_view text : {"ctrl+opt+cmd+space", "ctrl+opt+cmd+p", "ctrl+opt+cmd+a"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        desktop.hotKeys.refuse(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    const auto held = [&](const char* name) {
        QWidget* shown = find(setup().content(), name);
        const bool struck = shown->findChild<QWidget*>("heldChord") != nullptr;
        auto* line = shown->findChild<kit::Label*>("held");
        const bool said = line && line->isVisibleTo(view.get()) && line->text() == "Your desktop already uses this chord.";
        EXPECT_EQ(struck, said) << name;
        return struck;
    };
    openSetup(0);
    // Regression: three hints of four keys side by side ran past the window's edge.
    QWidget* card = find(setup().content(), "hintCard");
    EXPECT_LE(card->mapTo(view.get(), QPoint(card->width(), 0)).x(), view->width() - 24);
    EXPECT_TRUE(held("hintArrange"));
    EXPECT_FALSE(held("hintNewApp"));
    EXPECT_TRUE(held("hintAgent"));
    gallery("setup-1-held");

    openSetup(4);
    EXPECT_NE(find(setup().content(), "heldChord"), nullptr);
    EXPECT_NE(label(setup().content(), "Ctrl+Alt+Super+A opens your command")->text().indexOf(
                  "Your desktop already uses this chord. Pick another in Settings \u203A Hotkeys."),
              -1);

    openSetup(5);
    EXPECT_TRUE(held("summaryArrange"));
    EXPECT_FALSE(held("summaryNewApp"));
    EXPECT_TRUE(held("summaryAgent"));
    EXPECT_TRUE(held("summaryLayouts"));
    gallery("setup-6-held");
}

TEST_F(OnboardingViewTest, TheDoneStepFinishesSetup) {
    openSetup(5);
    EXPECT_EQ(continueButton()->text(), "Start using Quillbay");
    EXPECT_THAT(configText(), HasSubstr("onboarding_complete = false"));
    pressReturn(view.get());
    EXPECT_THAT(configText(), HasSubstr("onboarding_complete = true"));
}

TEST_F(OnboardingViewTest, ProbeModeNeverWritesTheUsersConfiguration) {
    writeConfig(std::string(ConfigFile::defaultText()));
    const std::string before = configText();
    agents = {{"Claude", home + "/.local/bin/claude"}};
    openSetup(3, true);
    press(continueButton());
    press(continueButton());
    press(continueButton());
    EXPECT_EQ(configText(), before);
}

}  // namespace
}  // namespace qb::ui::test
