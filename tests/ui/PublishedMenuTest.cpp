// The plain menu a status-notifier host shows on a right click: the styled menu's rows, in its
// order and with its chords, following the controller; and what choosing each row does.
#include <gmock/gmock.h>

#include <QApplication>
#include <QMenu>

#include "app/AppModelFixture.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "ui/menu/PublishedMenu.h"
#include "MenuWebApp.h"

namespace qb::ui {
namespace {

using test::webApp;

class PublishedMenuTest : public qb::test::AppModelFixture {
protected:
    void make() { published = std::make_unique<PublishedMenu>(*model, MenuActions{[this] { ++quits; }}); }
    // Each entry as the host lists it: its text ("&&" for a plain "&"), a tab and its shortcut;
    // "(off)" when it cannot be chosen; "-" for a divider.
    std::vector<std::string> listed() {
        QApplication::processEvents();
        std::vector<std::string> out;
        for (QAction* action : published->menu()->actions()) {
            if (action->isSeparator()) {
                out.push_back("-");
                continue;
            }
            std::string line = action->text().toStdString();
            if (!action->shortcut().isEmpty()) line += "\t" + action->shortcut().toString().toStdString();
            if (!action->isEnabled()) line += " (off)";
            out.push_back(line);
        }
        return out;
    }
    QAction* action(const std::string& text) {
        for (QAction* a : published->menu()->actions()) {
            if (a->text().toStdString() == text) return a;
        }
        return nullptr;
    }
    ~PublishedMenuTest() override { published.reset(); }

    std::unique_ptr<PublishedMenu> published;
    int quits = 0;
};

TEST_F(PublishedMenuTest, TheRowsOfTheStyledMenuWithTheirChordsUnlessTheDesktopHoldsThem) {
    const HotkeyChord held = HotkeyParser::parse("ctrl+opt+m");
    desktop.hotKeys.refuse(*MacKeyCodes::code(held.key), MacKeyCodes::carbonModifiers(held.modifiers));
    config.apps = {webApp("mail", "Mail", "ctrl+opt+m"), webApp("notes", "Notes", "ctrl+opt+shift+left"),
                   webApp("qa", "Q&A", std::nullopt)};
    start();
    make();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Enter arrange layer\tMeta+Ctrl+Alt+Space", "New web app…\tMeta+Ctrl+Alt+N",
                                                  "Mail", "Notes\tCtrl+Alt+Shift+←", "Q&&A", "-", "Settings…",
                                                  "Check for Updates…", "-", "Quit Quillbay"}));

    // It follows the controller: the banner shows as a line that cannot be chosen, the layer's
    // row turns, an edit of the file reaches it.
    model->setBanner("Quillbay could not find app.quillbay.web.gone.");
    model->toggleArrangeLayer();
    config.apps.clear();
    config.general.newAppHotkey = "leader+n";
    model->setConfig(config);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Exit arrange layer\tMeta+Ctrl+Alt+Space", "New web app…", "-", "Settings…",
                                                  "Check for Updates…", "-",
                                                  "Quillbay could not find app.quillbay.web.gone. (off)", "-",
                                                  "Quit Quillbay"}));
}

TEST_F(PublishedMenuTest, EachRowDoesWhatTheStyledMenusRowDoes) {
    config.apps = {webApp("gone", "Gone", std::nullopt)};
    start();
    make();
    // The controller's menus close first, then the row acts; the menu is listed again after,
    // not inside the choice (which would delete the row being chosen).
    desktop.panels.takeCalls();
    action("Enter arrange layer")->trigger();
    EXPECT_TRUE(model->arrangeLayer());
    EXPECT_EQ(desktop.panels.takeCalls().front(), "closeMenus");
    EXPECT_NE(action("Enter arrange layer"), nullptr);
    listed();
    ASSERT_NE(action("Exit arrange layer"), nullptr);
    action("Exit arrange layer")->trigger();
    EXPECT_FALSE(model->arrangeLayer());

    action("Settings…")->trigger();
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("settings").has_value());
    action("New web app…")->trigger();
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("new-app").has_value());
    action("Gone")->trigger();
    EXPECT_EQ(model->banner(), "Quillbay could not find app.quillbay.web.gone.");
    action("Check for Updates…")->trigger();
    desktop.runUntilIdle();
    EXPECT_EQ(model->banner(), "This build has no update feed.");
    EXPECT_EQ(quits, 0);
    action("Quit Quillbay")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(PublishedMenuTest, AChordShowsAsAShortcutWhereItIsAKeySequence) {
    const std::pair<const char*, const char*> cases[] = {
        {"ctrl+opt+cmd+space", "Meta+Ctrl+Alt+Space"},
        {"ctrl+opt+shift+cmd+f5", "Meta+Ctrl+Alt+Shift+F5"},
        {"opt+cmd+escape", "Meta+Alt+Esc"},
        {"leader+k", ""},  // a key after the leader key: no key sequence
        {"ctrl+opt+nokey", ""},
        {"", ""},
    };
    for (const auto& [chord, shown] : cases) {
        EXPECT_EQ(PublishedMenu::shortcut(chord).toString().toStdString(), shown) << chord;
    }
}

}  // namespace
}  // namespace qb::ui
