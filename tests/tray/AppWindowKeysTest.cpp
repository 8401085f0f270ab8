// The keys of the app's own windows, typed for real: the tray app runs in this process on the
// private Xvfb + openbox server with a temporary home, and xdotool sends key presses and
// clicks through the X server (XTEST) to its windows, as a person at the keyboard does. The
// windows and fields are then read directly. Every wait spins the event loop with a deadline.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "TrayInProcess.h"
#include "ui/TextFits.h"
#include "ui/menu/MenuEntry.h"
#include "ui/setup/OnboardingView.h"

namespace qb::tray::test {
namespace {

constexpr const char* setUpConfig =
    "version = 1\n"
    "\n"
    "[general]\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n";

class AppWindowKeysTest : public TrayInProcess {
protected:
    void TearDown() override {
        if (capsLock_) key("Caps_Lock");  // the server outlives this test
        TrayInProcess::TearDown();
    }

    // Clicks the middle of `widget` where it settles: a page just shown is still laying out
    // its rows (its layout requests are posted events), and a point taken before that lands on
    // whatever stands there first. Nothing moves while xdotool runs: this thread waits for it.
    void clickOn(QWidget* widget) {
        QPoint at;
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents();
            const QPoint now = widget->mapToGlobal(widget->rect().center());
            const bool settled = widget->isVisible() && now == at;
            at = now;
            return settled;
        }));
        xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }
    void capsLock(bool on) {
        if (capsLock_ == on) return;
        key("Caps_Lock");
        capsLock_ = on;
    }
    // Whether the window manager shows the window as minimized.
    bool minimizedByTheManager(QWidget* window) {
        qb::test::ToolOptions options;
        options.environment = {server().displayEnvironment(), "PATH=/usr/bin:/bin"};
        const auto result = qb::test::runTool("/usr/bin/xprop", {"-id", std::to_string(window->winId()), "_NET_WM_STATE"}, options);
        return result.stdout.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    }
    bool capsLock_ = false;
};

TEST_F(AppWindowKeysTest, CtrlWClosesCtrlMMinimizesAndCtrlCommaOpensSettings) {
    start(setUpConfig);
    model().show("settings");
    ASSERT_TRUE(active("settings"));

    // Another modifier with Ctrl leaves the window alone; the Ctrl+M after them shows they were
    // handled (keys arrive in order) and that the window is still there.
    key("ctrl+shift+w");
    key("ctrl+alt+q");
    key("ctrl+super+comma");
    key("ctrl+m");
    ASSERT_TRUE(spinUntil([&] {
        QWidget* settings = panel("settings");
        return settings && minimizedByTheManager(settings);
    }));
    EXPECT_FALSE(model().quitting());

    // Ctrl+, from another of the app's windows brings Settings back and to the front.
    model().show("new-app");
    ASSERT_TRUE(active("new-app"));
    key("ctrl+comma");
    ASSERT_TRUE(active("settings"));
    EXPECT_FALSE(panel("settings")->isMinimized());

    // With Caps Lock on, Ctrl+W still closes the window that has the keyboard, and only it.
    capsLock(true);
    key("ctrl+w");
    EXPECT_TRUE(spinUntil([&] { return panel("settings") == nullptr; }));
    EXPECT_NE(panel("new-app"), nullptr);
    ASSERT_TRUE(active("new-app"));
    key("ctrl+w");
    EXPECT_TRUE(spinUntil([&] { return panel("new-app") == nullptr; }));
    EXPECT_FALSE(model().quitting());  // closing the last window leaves the app running
}

TEST_F(AppWindowKeysTest, CtrlQQuitsFromAnyOfTheWindows) {
    start(setUpConfig);
    model().show("new-app");
    ASSERT_TRUE(active("new-app"));
    capsLock(true);
    key("ctrl+q");
    // The press is read by the event loop the quit ends. The limit's timer lives in this frame,
    // so it never fires after it, and counts the time the machine could give.
    qb::test::MachineDeadline deadline(15000);
    bool timedOut = false;
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] {
        if (!deadline.expired()) return;
        timedOut = true;
        QApplication::exit(99);
    });
    limit.start(20);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(model().quitting());
}

TEST_F(AppWindowKeysTest, EditKeysActOnTheFocusedField) {
    start(setUpConfig);
    model().show("new-app");
    ASSERT_TRUE(active("new-app"));
    auto* address = panel("new-app")->findChild<QLineEdit*>("address");
    ASSERT_NE(address, nullptr);
    clickOn(address);
    ASSERT_TRUE(spinUntil([&] { return address->hasFocus(); }));
    type("https://example.com/a");
    ASSERT_TRUE(spinUntil([&] { return address->text() == "https://example.com/a"; })) << address->text().toStdString();

    struct Step {
        const char* keys;
        const char* text;  // the field afterwards
    };
    const Step steps[] = {
        {"ctrl+a", "https://example.com/a"}, {"ctrl+x", ""},      {"ctrl+v", "https://example.com/a"},
        {"ctrl+v", "https://example.com/ahttps://example.com/a"}, {"ctrl+z", "https://example.com/a"},
        {"ctrl+shift+z", "https://example.com/ahttps://example.com/a"}, {"ctrl+a", "https://example.com/ahttps://example.com/a"},
        {"ctrl+c", "https://example.com/ahttps://example.com/a"}, {"BackSpace", ""}, {"ctrl+v", "https://example.com/ahttps://example.com/a"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        key(step.keys);
        EXPECT_TRUE(spinUntil([&] { return address->text() == step.text; })) << address->text().toStdString();
    }
    EXPECT_NE(panel("new-app"), nullptr);
}

TEST_F(AppWindowKeysTest, ReturnKeepsWorkingInTheSetupWindowAfterEveryStepChange) {
    start("");  // a first start opens the setup window
    ASSERT_TRUE(active("onboarding"));
    QPointer<ui::OnboardingView> setup = panel("onboarding")->findChild<ui::OnboardingView*>("onboardingView");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(spinUntil([&] { return model().accessibilityOn(); }));  // openbox is running

    for (int step = 1; step <= 4; ++step) {
        key("Return");
        ASSERT_TRUE(spinUntil([&] { return setup->step() == step; })) << "stuck on step " << setup->step();
        if (step == 1) {
            // Reached with window access on, the step stays to be read, every line whole in
            // the desktop's own fonts.
            EXPECT_FALSE(setup->advancePending());
            const std::vector<std::string> clipped = ui::test::clippedTexts(panel("onboarding"));
            EXPECT_TRUE(clipped.empty()) << clipped.front();
        }
    }
    // The agent step: a command typed into its field and Return, which moves on and takes the
    // field away with its step.
    auto* command = setup->content()->findChild<QLineEdit*>("customCommand");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(spinUntil([&] { return command->isVisible(); }));
    clickOn(command);
    ASSERT_TRUE(spinUntil([&] { return command->hasFocus(); }));
    type("myagent");
    key("Return");
    ASSERT_TRUE(spinUntil([&] { return setup->step() == 5; }));
    // Return on the done step finishes the setup: the window closes and the file says so.
    key("Return");
    EXPECT_TRUE(spinUntil([&] { return panel("onboarding") == nullptr; })) << "stuck on step " << (setup ? setup->step() : -1);
    EXPECT_NE(readFile(configPath()).find("onboarding_complete = true\n"), std::string::npos);
    EXPECT_NE(readFile(configPath()).find("agent_command = [\"myagent\"]\n"), std::string::npos);
}

// The chords of the test's own, so the presses do not depend on the defaults.
constexpr const char* chordConfig =
    "version = 1\n"
    "\n"
    "[general]\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n"
    "new_app_hotkey = \"ctrl+opt+n\"\n"
    "layout_hotkey = \"ctrl+opt+l\"\n";

// Regression: the layout chord's "No saved layouts." stayed in the tray menu minutes and many
// chords later. Its toast says how to save one; the menu's result line goes at the next action.
TEST_F(AppWindowKeysTest, TheLayoutChordsFailureTellsHowToSaveOneAndLastsUntilTheNextAction) {
    start(setUpConfig);
    // The line both tray menus list under their rows.
    const auto resultLine = [&] {
        for (const ui::MenuEntry& entry : ui::menuEntries(model(), nullptr, nullptr)) {
            if (entry.kind == ui::MenuEntry::Kind::banner) return entry.title;
        }
        return std::string();
    };
    key("ctrl+alt+super+p");
    ASSERT_TRUE(spinUntil([&] { return !model().overlay().notice().empty(); }));
    EXPECT_EQ(model().overlay().notice(), "No saved layouts. Save one with: quillbay layout save <name>");
    EXPECT_EQ(resultLine(), "No saved layouts.");
    key("ctrl+alt+super+space");
    ASSERT_TRUE(spinUntil([&] { return model().arrangeLayer(); }));
    EXPECT_EQ(resultLine(), "");
    key("ctrl+alt+super+space");
    EXPECT_TRUE(spinUntil([&] { return !model().arrangeLayer(); }));
}

// Regressions: the form opened with no field focused, so typing was lost until Tab; and the
// layout chord said nothing at the press, its "No saved layouts." showing up in the next form.
TEST_F(AppWindowKeysTest, TheNewWebAppChordOpensAFormThatTakesTypingAtOnceAndStartsClean) {
    start(chordConfig);
    key("ctrl+alt+l");
    ASSERT_TRUE(spinUntil([&] { return model().overlay().notice() == "No saved layouts. Save one with: quillbay layout save <name>"; }));

    key("ctrl+alt+n");
    ASSERT_TRUE(active("new-app"));
    auto* address = panel("new-app")->findChild<QLineEdit*>("address");
    ASSERT_NE(address, nullptr);
    type("example.com");
    EXPECT_TRUE(spinUntil([&] { return address->text() == "example.com"; })) << address->text().toStdString();
    QWidget* banner = panel("new-app")->findChild<QWidget*>("banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());

    // The chord again brings the same form back, still typing into the field.
    QPointer<QWidget> form = panel("new-app");
    key("ctrl+alt+n");
    type("/a");
    EXPECT_TRUE(spinUntil([&] { return address->text() == "example.com/a"; })) << address->text().toStdString();
    EXPECT_EQ(panel("new-app"), form.data());
}

TEST_F(AppWindowKeysTest, CtrlTabAndCtrlPageKeysSwitchSettingsTabs) {
    start(setUpConfig);
    model().setSettingsTab(SettingsTab::apps);
    model().show("settings");
    ASSERT_TRUE(active("settings"));
    struct Step {
        const char* keys;
        SettingsTab tab;  // selected afterwards
    };
    const Step steps[] = {
        {"ctrl+Tab", SettingsTab::hotkeys},     {"ctrl+Next", SettingsTab::tiling}, {"ctrl+shift+Tab", SettingsTab::hotkeys},
        {"ctrl+Prior", SettingsTab::apps},      {"ctrl+Prior", SettingsTab::general},  // round the strip
        {"ctrl+Tab", SettingsTab::apps},        {"ctrl+shift+Tab", SettingsTab::general},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        key(step.keys);
        EXPECT_TRUE(spinUntil([&] { return model().settingsTab() == step.tab; }));
    }

    // From inside a field of a page too, which keeps its own Tab.
    key("ctrl+shift+Tab");  // Agents
    ASSERT_TRUE(spinUntil([&] { return model().settingsTab() == SettingsTab::agents; }));
    auto* folder = panel("settings")->findChild<QLineEdit*>("skillFolder");
    ASSERT_NE(folder, nullptr);
    clickOn(folder);
    ASSERT_TRUE(spinUntil([&] { return folder->hasFocus(); }));
    key("ctrl+Next");
    EXPECT_TRUE(spinUntil([&] { return model().settingsTab() == SettingsTab::general; }));
}

// Regression: the chord fields showed config.toml's tokens (ctrl+opt+cmd+p). Typed on the keys,
// in the keys' words, a chord is stored in the file's tokens and shown again in the words.
TEST_F(AppWindowKeysTest, AChordFieldShowsAndTakesTheWordsOnTheKeys) {
    start(setUpConfig);
    model().setSettingsTab(SettingsTab::hotkeys);
    model().show("settings");
    ASSERT_TRUE(active("settings"));
    const auto layoutField = [&]() -> QLineEdit* {
        QWidget* row = panel("settings") ? panel("settings")->findChild<QWidget*>("general-Cycle layouts") : nullptr;
        return row ? row->findChild<QLineEdit*>("chordField") : nullptr;
    };
    QLineEdit* field = layoutField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), "ctrl+alt+super+p");
    clickOn(field);
    ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    key("ctrl+a");
    type("ctrl+alt+super+b");
    key("Return");
    EXPECT_TRUE(spinUntil([&] { return readFile(configPath()).find("layout_hotkey = \"ctrl+opt+cmd+b\"\n") != std::string::npos; }))
        << readFile(configPath());
    EXPECT_EQ(field->text().toStdString(), "ctrl+alt+super+b");

    // Shown anew, the field holds the stored chord in the same words.
    key("ctrl+w");
    ASSERT_TRUE(spinUntil([&] { return panel("settings") == nullptr; }));
    model().show("settings");
    ASSERT_TRUE(active("settings"));
    ASSERT_NE(layoutField(), nullptr);
    EXPECT_EQ(layoutField()->text().toStdString(), "ctrl+alt+super+b");
}

}  // namespace
}  // namespace qb::tray::test
