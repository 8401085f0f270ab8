// The tray menu on a running controller on the simulated desktop: its rows from the
// configuration and the banner, and what each row does.
#include <gmock/gmock.h>

#include "app/AppModelFixture.h"
#include "core/base/QuillbayVersion.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "ui/menu/TrayMenu.h"
#include "ui/theme/SavedAppMark.h"
#include "ui/theme/ThemeWidgets.h"
#include "MenuWebApp.h"
#include "ShownTexts.h"
#include "TextFits.h"
#include "ViewTest.h"

namespace qb::ui {
namespace {

using look::Appearance;
using look::KeycapTint;
using look::ThemeColor;
using namespace ui::test;

// Runs the tray menu against a live model and reads back what it shows and does. Each test fills
// config, calls start() to bring up the model, then open() to build a menu on it and show it. The
// menu is then read through its rows, its banner line and its divider count. Changes made on the
// model while the menu exists have to show in it without a new open(). What a row did is read from
// the menu's visibility, the model, or the simulated desktop's panels and notices once
// runUntilIdle() has let pending work finish.
class TrayMenuTest : public qb::test::AppModelFixture {
protected:
    // Returns void because ASSERT_TRUE needs that; a failed assertion leaves open() alone, and the
    // test that called it goes on. On a second call the new menu is built before the assignment
    // destroys the old one.
    void open() {
        menu = std::make_unique<TrayMenu>(*model, MenuActions{[this] { ++quits; }});
        menu->popupAt(QPoint(1200, 10));
        ASSERT_TRUE(menu->isVisible());
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (auto* r : menu->rows()) out.push_back(r->title());
        return out;
    }
    // The menu is built on *model, which belongs to the base fixture, and its quit action writes
    // quits through this. Resetting it in the destructor body ends the menu while both still
    // exist.
    ~TrayMenuTest() override { menu.reset(); }

    std::unique_ptr<TrayMenu> menu;
    int quits = 0;
};

TEST_F(TrayMenuTest, RowsFollowTheConfiguration) {
    // The second and third apps have no chord in two different ways, nullopt and an empty string;
    // both rows must come out without keycaps.
    config.apps = {webApp("mail", "Mail", "ctrl+opt+m"), webApp("notes", "notes", std::nullopt), webApp("chat", "Chat", "")};
    start();
    open();
    // The apps sit between the fixed rows in configuration order, not sorted: Chat comes last
    // although it is first by alphabet. The title keeps the lower case of "notes", while the
    // letter on its tile is upper-cased.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Enter arrange layer", "New web app…", "Mail", "notes", "Chat", "Settings…",
                                                  "Check for Updates…", "Quit Quillbay"}));
    const auto rows = menu->rows();
    EXPECT_TRUE(rows[0]->prominent());
    // The test sets neither this chord nor the one for the new-app row, so both are what the
    // fixture's configuration starts with.
    EXPECT_EQ(rows[0]->keycaps(), look::keycapLabels("ctrl+opt+cmd+space"));
    EXPECT_EQ(rows[0]->capTint(), KeycapTint::green);
    EXPECT_EQ(rows[1]->keycaps(), look::keycapLabels("ctrl+opt+cmd+n"));
    EXPECT_EQ(rows[1]->capTint(), KeycapTint::blue);
    EXPECT_FALSE(rows[1]->prominent());
    // The file's word opt is shown by the name on the key: "ctrl+opt+m" becomes Ctrl, Alt and M.
    EXPECT_EQ(rows[2]->keycaps(), (std::vector<std::string>{"Ctrl", "Alt", "M"}));
    EXPECT_TRUE(rows[3]->keycaps().empty());
    EXPECT_TRUE(rows[4]->keycaps().empty());
    // Letter tiles by position: blue, green, violet.
    EXPECT_EQ(dynamic_cast<SavedAppMark*>(rows[3]->iconView())->letter(), QStringLiteral("N"));
    // The three tile colours repeat, so position 3 starts again at the colour of position 0.
    EXPECT_EQ(SavedAppMark::tileColor(3), ThemeColor::blue);
    EXPECT_EQ(menu->dividerCount(), 3);
    EXPECT_EQ(menu->bannerLine(), nullptr);
    // menuWidth is a lower limit and not a fixed width, since long titles and chords may widen the
    // menu.
    EXPECT_GE(menu->width(), TrayMenu::menuWidth);

    // An unparsable chord shows as one cap with its text; an edit of the file reaches the menu.
    config.general.newAppHotkey = "ctrl+opt+nokey";
    model->setConfig(config);
    EXPECT_EQ(menu->rows()[1]->keycaps(), (std::vector<std::string>{"ctrl+opt+nokey"}));
}

TEST_F(TrayMenuTest, WithoutWebAppsTheDividerFollowsTheNewAppRow) {
    start();
    open();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Enter arrange layer", "New web app…", "Settings…", "Check for Updates…", "Quit Quillbay"}));
    // The count is the same three as with web apps, so an empty app section neither adds a divider
    // nor drops one.
    EXPECT_EQ(menu->dividerCount(), 3);
}

// The menu stays open for the whole test, so the line has to appear, change its kind and go away
// on changes of the model alone.
TEST_F(TrayMenuTest, BannerShowsAsWarnOrOkLine) {
    start();
    open();
    model->setBanner("Quillbay could not find app.quillbay.web.gone.");
    ASSERT_NE(menu->bannerLine(), nullptr);
    EXPECT_EQ(menu->bannerLine()->kind(), StatusLine::Kind::warn);
    EXPECT_EQ(menu->bannerLine()->textLabel()->text(), QStringLiteral("Quillbay could not find app.quillbay.web.gone."));
    EXPECT_TRUE(menu->bannerLine()->detailLabel()->isHidden());
    // The banner line brings a divider of its own: the usual three become four.
    EXPECT_EQ(menu->dividerCount(), 4);
    model->showSuccess("Saved.");
    EXPECT_EQ(menu->bannerLine()->kind(), StatusLine::Kind::ok);
    // An empty text means no banner, and the line is then gone altogether (null), not left blank.
    model->setBanner("");
    EXPECT_EQ(menu->bannerLine(), nullptr);
}

// Regression: a chord the desktop holds (IceWM's Ctrl+Alt+Space) showed as if it worked.
TEST_F(TrayMenuTest, ChordsTheDesktopHoldsAreStruckThrough) {
    // The refusals are set before start(), so the desktop already holds both chords when the
    // controller comes up.
    for (std::string_view text : {"ctrl+opt+cmd+space", "ctrl+opt+m"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        // A chord is refused by key code and modifier mask rather than by its text. The code
        // lookup is dereferenced, so texts in this list need a key that MacKeyCodes knows.
        desktop.hotKeys.refuse(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    // Mail names its modifiers in the other order than the refused "ctrl+opt+m" and must still
    // count as held. Notes has a free chord and shows that a held neighbour does not mark it.
    config.apps = {webApp("mail", "Mail", "opt+ctrl+m"), webApp("notes", "Notes", "ctrl+opt+n")};
    start();
    open();
    std::vector<std::pair<std::string, bool>> rows;
    for (MenuRow* row : menu->rows()) rows.emplace_back(row->title(), row->held());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, bool>>{{"Enter arrange layer", true},
                                                               {"New web app…", false},
                                                               {"Mail", true},
                                                               {"Notes", false},
                                                               {"Settings…", false},
                                                               {"Check for Updates…", false},
                                                               {"Quit Quillbay", false}}));
    MenuRow* layer = menu->row("Enter arrange layer");
    EXPECT_EQ(layer->keycaps(), look::keycapLabels("ctrl+opt+cmd+space"));  // still shown, struck
    // findChild looks up the object name. The widget exists in a held row and is absent from a
    // free one, which the null for Notes confirms.
    EXPECT_NE(layer->findChild<QWidget*>("heldChord"), nullptr);
    EXPECT_EQ(menu->row("Notes")->findChild<QWidget*>("heldChord"), nullptr);
    // A strike can only be seen, so the row also states the reason in words for assistive
    // technology.
    EXPECT_EQ(layer->accessibleDescription(), QStringLiteral("Your desktop already uses this chord."));
    grabView(menu.get(), "menu-held");
}

// One menu serves all the steps. Rows that close it are followed by popupAt() before the next
// step, and state carries over: a banner stays until a later step replaces it.
TEST_F(TrayMenuTest, EachRowsAction) {
    config.apps = {webApp("gone", "Gone", std::nullopt)};
    start();
    open();
    menu->row("Enter arrange layer")->trigger();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(model->arrangeLayer());
    // Rows are looked up by title, and this title changes with the layer's state. The menu is
    // hidden at this point, yet its row has already followed the model and can still be triggered.
    auto* exit = menu->row("Exit arrange layer");
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->prominent());
    EXPECT_EQ(exit->keycaps(), look::keycapLabels("ctrl+opt+cmd+space"));
    exit->trigger();
    EXPECT_FALSE(model->arrangeLayer());

    // A web app whose bundle cannot be found: the menu closes, the banner tells it.
    menu->popupAt(QPoint(1200, 10));
    menu->row("Gone")->trigger();
    EXPECT_FALSE(menu->isVisible());
    // The id "gone" passed to webApp() comes back as the end of the bundle identifier. The banner
    // is set within the trigger itself, so nothing has to be run before reading it.
    EXPECT_EQ(model->banner(), "Quillbay could not find app.quillbay.web.gone.");
    EXPECT_EQ(menu->bannerLine()->kind(), StatusLine::Kind::warn);

    // A check the user asked for reports every outcome; this build has no feed.
    menu->popupAt(QPoint(1200, 10));
    menu->row("Check for Updates…")->trigger();
    EXPECT_FALSE(menu->isVisible());
    // The check's answer is read after the desktop has worked off what is pending; it then
    // replaces the banner left by the missing app.
    desktop.runUntilIdle();
    EXPECT_EQ(model->banner(), "This build has no update feed.");
    menu->popupAt(QPoint(1200, 10));
    ASSERT_NE(menu->bannerLine(), nullptr);
    EXPECT_EQ(menu->bannerLine()->kind(), StatusLine::Kind::ok);  // information, not a failure
    menu->hide();

    menu->popupAt(QPoint(1200, 10));
    // Empties the record of panel calls, so that the first call read below comes from the Settings
    // row and not from an earlier step.
    desktop.panels.takeCalls();
    menu->row("Settings…")->trigger();
    EXPECT_FALSE(menu->isVisible());
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("settings").has_value());
    const auto calls = desktop.panels.takeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "closeMenus");  // the controller's menus close first
    menu->popupAt(QPoint(1200, 10));
    menu->row("New web app…")->trigger();
    EXPECT_FALSE(menu->isVisible());
    desktop.runUntilIdle();
    EXPECT_TRUE(desktop.panels.handleOf("new-app").has_value());

    // Quit ends the app without closing the menu first.
    menu->popupAt(QPoint(1200, 10));
    menu->row("Quit Quillbay")->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(menu->isVisible());
}

// Regression: the answer to "Check for Updates…" showed only inside the menu, the next time
// it was opened. It comes at once as a notice, where the user looks after choosing the row.
TEST_F(TrayMenuTest, CheckForUpdatesAnswersAtOnceInANotice) {
    // The check appends the running version to the feed address as a query, so the reply is served
    // under that full address. The 99.1.0 in the reply has to count as newer for the notice to
    // name it.
    const std::string feed = "https://updates.example/feed.json";
    desktop.fetcher.serve(feed + "?version=" + std::string(QuillbayVersion::current),
                          R"({"version":"99.1.0","downloadURL":"https://example.com/q.tar"})");
    start();
    // start() makes the model, so the feed can be set no earlier, and it must be in place before
    // the row is triggered.
    model->setUpdateFeed(feed);
    open();
    menu->row("Check for Updates…")->trigger();
    EXPECT_FALSE(menu->isVisible());
    desktop.runUntilIdle();
    // Comparing the whole list also proves that the check posts exactly one notice, without the
    // menu being opened again.
    EXPECT_EQ(desktop.notices.posted(),
              (std::vector<sim::SimNotices::Notice>{
                  {"Check for Updates", "Quillbay 99.1.0 is available. Download it from https://example.com/q.tar."}}));
}

// Regression: the first row read "Enter arrange laye", its keycaps over its title.
TEST_F(TrayMenuTest, EveryTitleAndKeycapRowShowsWhole) {
    struct Case {
        const char* layer;
        const char* newApp;
        const char* app;
        const char* name;
    };
    // The chords grow from case to case, and the last one adds a long app name, so that titles and
    // keycaps compete for the width.
    const Case cases[] = {
        {"ctrl+opt+space", "ctrl+opt+n", "ctrl+opt+m", "Mail"},
        {"ctrl+opt+cmd+space", "ctrl+opt+cmd+n", "ctrl+opt+cmd+shift+m", "Mail"},
        {"ctrl+opt+cmd+shift+pagedown", "ctrl+opt+cmd+n", "ctrl+opt+cmd+shift+m", "Team calendar and planning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // The menu is built on the model and must go first. With the model gone too, start() makes
        // a new one from the changed configuration.
        menu.reset();
        model.reset();
        config.general.arrangeLayerHotkey = c.layer;
        config.general.newAppHotkey = c.newApp;
        config.apps = {webApp("mail", c.name, c.app)};
        start();
        open();
        grabView(menu.get(), "menu-long-chords");
        EXPECT_THAT(clippedTexts(menu.get()), ::testing::IsEmpty());
        EXPECT_GE(menu->width(), TrayMenu::menuWidth);
        // The rows fill the menu: the keycaps end at the same right edge.
        const auto rows = menu->rows();
        // In the last case the first row's chord has five keys and the second's four; equal widths
        // show that a row is not sized by its own content.
        EXPECT_EQ(rows[0]->width(), rows[1]->width());
    }
}

TEST_F(TrayMenuTest, GalleryInBothAppearances) {
    config.apps = {webApp("mail", "Mail", "ctrl+opt+m"), webApp("notes", "Notes", std::nullopt), webApp("chat", "Chat", "ctrl+opt+shift+c")};
    start();
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        // The scope has to last through open() and the grab, because it provides the appearance
        // while the menu is built and painted. It ends with the loop body, so the next round
        // starts without it.
        AppearanceScope scope(a);
        model->setBanner("Quillbay could not find app.quillbay.web.gone.");
        open();
        QImage img = grabView(menu.get(), std::string("menu-") + suffix(a));
        MenuRow* layer = menu->rows()[0];
        // Four pixels from the row's right edge at half height lies beyond the keycaps, in the
        // flat fill of the prominent row. The second probe, near the menu's lower left corner,
        // hits the bare panel.
        const QPoint inRow = layer->mapTo(menu.get(), QPoint(layer->width() - 4, layer->height() / 2));
        EXPECT_TRUE(colorNear(img, inRow.x(), inRow.y(), qcolor(look::themeColor(ThemeColor::green, a))));
        EXPECT_TRUE(colorNear(img, 3, img.height() - 3, qcolor(look::themeColor(ThemeColor::panel, a))));
    }
    // The menu speaks of this desktop only.
    EXPECT_THAT(otherDesktopWords(test::shownTexts(menu.get())), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qb::ui
