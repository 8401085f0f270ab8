// The plain menu a status-notifier host shows on a right click: the styled menu's rows, in its
// order and with its chords, following the controller; and what choosing each row does.
#include <gmock/gmock.h>

#include <QApplication>

#include "app/AppModelFixture.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "ui/menu/PublishedMenu.h"
#include "MenuWebApp.h"

namespace qb::ui {
namespace {

using test::webApp;

std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) out += (out.empty() ? "" : "+") + key;
    return out;
}

class PublishedMenuTest : public qb::test::AppModelFixture {
protected:
    void make() { published = std::make_unique<PublishedMenu>(*model, MenuActions{[this] { ++quits; }}); }
    // Each item as the host lists it: its label, a tab and its shortcut; "(off)" when it cannot
    // be chosen; "-" for a separator.
    std::vector<std::string> listed() {
        QApplication::processEvents();
        std::vector<std::string> out;
        for (const PublishedMenu::Item& item : published->items()) {
            if (item.kind == PublishedMenu::Item::Kind::separator) {
                out.push_back("-");
                continue;
            }
            std::string line = item.label;
            if (!item.shortcut.empty()) line += "\t" + joined(item.shortcut);
            if (item.kind == PublishedMenu::Item::Kind::line) line += " (off)";
            out.push_back(line);
        }
        return out;
    }
    // The id of the item labelled `label` now; 0 when there is none.
    int idOf(const std::string& label) {
        for (const PublishedMenu::Item& item : published->items()) {
            if (item.label == label) return item.id;
        }
        return 0;
    }
    void click(const std::string& label) {
        const int id = idOf(label);
        ASSERT_NE(id, 0) << label;
        published->click(id);
    }
    ~PublishedMenuTest() override { published.reset(); }

    std::unique_ptr<PublishedMenu> published;
    int quits = 0;
};

TEST_F(PublishedMenuTest, TheRowsOfTheStyledMenuWithTheirChordsUnlessTheDesktopHoldsThem) {
    const HotkeyChord held = HotkeyParser::parse("ctrl+opt+m");
    desktop.hotKeys.refuse(*MacKeyCodes::code(held.key), MacKeyCodes::carbonModifiers(held.modifiers));
    config.apps = {webApp("mail", "Mail", "ctrl+opt+m"), webApp("notes", "Notes", "ctrl+opt+shift+left"),
                   webApp("qa", "Q&A_b", std::nullopt)};
    start();
    make();
    // Names are the user's: an underscore in one is not a mnemonic, so it is sent doubled.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Enter arrange layer\tControl+Alt+Super+space",
                                                  "New web app…\tControl+Alt+Super+n", "Mail",
                                                  "Notes\tControl+Alt+Shift+Left", "Q&A__b", "-", "Settings…",
                                                  "Check for Updates…", "-", "Quit Quillbay"}));
    const std::uint32_t first = published->revision();

    // It follows the controller: the banner shows as a line that cannot be chosen, the layer's
    // row turns, an edit of the file reaches it; each change is a new revision of the layout.
    model->setBanner("Quillbay could not find app.quillbay.web.gone.");
    model->toggleArrangeLayer();
    config.apps.clear();
    config.general.newAppHotkey = "leader+n";
    model->setConfig(config);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Exit arrange layer\tControl+Alt+Super+space", "New web app…", "-",
                                                  "Settings…", "Check for Updates…", "-",
                                                  "Quillbay could not find app.quillbay.web.gone. (off)", "-",
                                                  "Quit Quillbay"}));
    EXPECT_GT(published->revision(), first);
    // Publishing the same rows again is no new layout.
    const std::uint32_t now = published->revision();
    model->setConfig(config);
    listed();
    EXPECT_EQ(published->revision(), now);
}

TEST_F(PublishedMenuTest, EachRowDoesWhatTheStyledMenusRowDoes) {
    config.apps = {webApp("gone", "Gone", std::nullopt)};
    start();
    make();
    // The controller's menus close first, then the row acts; the menu is listed again after,
    // not inside the choice (which would drop the row being chosen).
    desktop.panels.takeCalls();
    const int enter = idOf("Enter arrange layer");
    click("Enter arrange layer");
    EXPECT_TRUE(model->arrangeLayer());
    EXPECT_EQ(desktop.panels.takeCalls().front(), "closeMenus");
    EXPECT_EQ(idOf("Enter arrange layer"), enter);
    listed();
    click("Exit arrange layer");
    EXPECT_FALSE(model->arrangeLayer());
    // A click the host sends for a row of a layout it showed before a change does nothing.
    listed();
    published->click(enter);
    EXPECT_FALSE(model->arrangeLayer());

    click("Settings…");
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("settings").has_value());
    click("New web app…");
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("new-app").has_value());
    click("Gone");
    EXPECT_EQ(model->banner(), "Quillbay could not find app.quillbay.web.gone.");
    click("Check for Updates…");
    desktop.runUntilIdle();
    EXPECT_EQ(model->banner(), "This build has no update feed.");
    // A chord's failure shows until the next action, a row chosen too.
    model->cycleLayouts();
    EXPECT_EQ(model->banner(), "No saved layouts.");
    click("Settings…");
    EXPECT_EQ(model->banner(), "");
    EXPECT_EQ(quits, 0);
    click("Quit Quillbay");
    EXPECT_EQ(quits, 1);
}

// The key goes by its X keysym name, which GTK's menus (Xfce's panel) read exactly and Qt's
// (LXQt's, KDE's) read in any case.
TEST_F(PublishedMenuTest, AChordShowsAsTheHostsShortcut) {
    const std::pair<const char*, const char*> cases[] = {
        {"ctrl+opt+cmd+space", "Control+Alt+Super+space"},
        {"ctrl+opt+shift+cmd+f5", "Control+Alt+Shift+Super+F5"},
        {"opt+cmd+escape", "Alt+Super+Escape"},
        {"ctrl+opt+cmd+n", "Control+Alt+Super+n"},
        {"ctrl+opt+7", "Control+Alt+7"},
        {"ctrl+opt+delete", "Control+Alt+BackSpace"},
        {"ctrl+opt+forwarddelete", "Control+Alt+Delete"},
        {"ctrl+opt+pagedown", "Control+Alt+Page_Down"},
        {"ctrl+opt+leftbracket", "Control+Alt+bracketleft"},
        {"ctrl+opt+quote", "Control+Alt+apostrophe"},
        {"ctrl+opt+comma", "Control+Alt+comma"},
        {"leader+k", ""},  // a key after the leader key: no shortcut
        {"ctrl+opt+nokey", ""},
        {"", ""},
    };
    for (const auto& [chord, shown] : cases) EXPECT_EQ(joined(PublishedMenu::shortcut(chord)), shown) << chord;
}

}  // namespace
}  // namespace qb::ui
