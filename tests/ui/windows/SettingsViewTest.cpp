// The Settings window on the real controller: the tab strip, the five tabs, what each control
// writes into config.toml, the banner at each tab's foot, and rows updated in place.
#include <gmock/gmock.h>

#include <QBuffer>
#include <QComboBox>
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "WindowsFixture.h"
#include "ui/TextFits.h"
#include "app/SettingsTab.h"
#include "core/paths/QuillbayPaths.h"
#include "core/siteicon/ICNSWriter.h"
#include "core/web/DesktopRegistration.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextField.h"
#include "ui/settings/AgentSettings.h"
#include "ui/settings/AppsSettings.h"
#include "ui/settings/BannerBlock.h"
#include "ui/settings/HotkeyDraft.h"
#include "ui/settings/HotkeySettings.h"
#include "ui/settings/SavedShortcutList.h"
#include "ui/settings/SettingsTabButton.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/setup/OnboardingView.h"
#include "ui/settings/SkillFolderRow.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/SavedAppMark.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Three entries that differ on purpose: mail has a tile and no hotkey, notes a hotkey and no tile,
// and the last is a plain app hotkey. The text opens with a newline so its first header stands on
// its own line after the default config. It ends inside [hotkeys], so a test can append more chord
// lines to that table.
const std::string apps =
    "\n[apps.mail]\nname = \"Mail\"\nurl = \"https://mail.example.com/\"\nbundle_id = \"app.quillbay.web.mail\"\n"
    "tile = \"left\"\n"
    "\n[apps.notes]\nname = \"notes\"\nurl = \"https://notes.example.com/\"\nbundle_id = \"app.quillbay.web.notes\"\n"
    "hotkey = \"ctrl+opt+p\"\n"
    "\n[hotkeys]\n\"ctrl+opt+t\" = \"com.example.terminal\"\n";

// Tests share the fixture's model, view, desktop and home. Each puts config.toml in place,
// launches the controller on it and opens the window; after that it drives widgets by object name
// and checks either configText() or the widgets again.
class SettingsViewTest : public WindowsFixture {
protected:
    // The order matters: the file is written before launch() so the controller starts from it, and
    // the tab is selected before the view is built so the window opens on it. Passing an empty
    // `extra` leaves the default config alone, with no saved apps or hotkeys.
    void openSettings(const std::string& extra = apps, SettingsTab tab = SettingsTab::apps) {
        writeConfig(std::string(ConfigFile::defaultText()) + extra);
        launch();
        model->setSettingsTab(tab);
        open(new SettingsView(*model));
    }
    // The cast is unchecked, so this holds only while `view` contains a SettingsView.
    SettingsView& settings() { return *static_cast<SettingsView*>(view.get()); }
    // config.toml edited by hand while the window shows: `from` replaced by `to`, read again.
    void editByHand(const std::string& from, const std::string& to) {
        std::string text = configText();
        // Only the first match of `from` is replaced, and it has to be in the file: with no match,
        // find() returns npos and replace() throws std::out_of_range.
        text.replace(text.find(from), from.size(), to);
        writeConfig(text);
        model->reloadFromDisk();
        settle();
    }
    // Returns null both when the page has no banner block and when the block is hidden, so
    // EXPECT_EQ(banner(), nullptr) means that nothing shows. The lookup starts from the current
    // page on each call; call it again after a tab change instead of keeping the pointer.
    StatusLine* banner() {
        auto* block = settings().page()->findChild<BannerBlock*>("bannerBlock");
        return block && block->isVisibleTo(view.get()) ? block->line() : nullptr;
    }
};

// Covers both directions: a pressed tab button changes the controller's tab, and a tab set on the
// controller changes the window. Half-typed text survives a press on the tab already shown but not
// a trip to another tab.
TEST_F(SettingsViewTest, TabStripFollowsTheControllerAndDropsUnsavedTyping) {
    openSettings(apps, SettingsTab::agents);
    EXPECT_EQ(settings().shownTab(), SettingsTab::agents);
    EXPECT_TRUE(find<SettingsTabButton>("tab-agents")->isChecked());
    EXPECT_NE(dynamic_cast<AgentSettings*>(settings().page()), nullptr);

    press(find<SettingsTabButton>("tab-hotkeys"));
    EXPECT_EQ(model->settingsTab(), SettingsTab::hotkeys);
    for (SettingsTab tab : allSettingsTabs) {
        const std::string name = "tab-" + std::string(rawValue(tab));
        // Checked for each tab, so a button left checked beside the new one fails too.
        EXPECT_EQ(find<SettingsTabButton>(name.c_str())->isChecked(), tab == SettingsTab::hotkeys) << name;
    }
    auto* chord = find<QLineEdit>(settings().page(), "addChord");
    typeInto(chord, "ctrl+opt+q");
    press(find<SettingsTabButton>("tab-hotkeys"));  // the selected tab again: nothing changes
    EXPECT_EQ(find<QLineEdit>(settings().page(), "addChord")->text(), "ctrl+opt+q");

    press(find<SettingsTabButton>("tab-general"));
    press(find<SettingsTabButton>("tab-hotkeys"));
    // The field is looked up again after the two presses, since page() may answer with another
    // widget once the tab has changed.
    EXPECT_EQ(find<QLineEdit>(settings().page(), "addChord")->text(), "");

    // Another part of the app selects a tab: the window follows.
    model->setSettingsTab(SettingsTab::tiling);
    // The tab was set on the model and not by a press, so the window gets its turn to catch up
    // before it is checked.
    settle();
    EXPECT_EQ(settings().shownTab(), SettingsTab::tiling);
    EXPECT_TRUE(find<SettingsTabButton>("tab-tiling")->isChecked());
}

// Takes each tab through gallery() under the name "settings-" plus the tab's raw value, with a
// success message set first. Nothing about the look is compared, hence the bare SUCCEED().
TEST_F(SettingsViewTest, GalleryOfEveryTab) {
    openSettings();
    model->showSuccess("Ctrl+Alt+M → mail");
    for (SettingsTab tab : allSettingsTabs) {
        model->setSettingsTab(tab);
        settle();
        gallery("settings-" + std::string(rawValue(tab)));
    }
    SUCCEED();
}

TEST_F(SettingsViewTest, AppsTabListsWebAppsThenHotkeysWithTheirChordsAndTiles) {
    openSettings();
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    const auto rows = list->rows();
    // Fatal on purpose: the lines below index rows 0 to 2, and a shorter list would be read out of
    // bounds.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->row().id, "app:mail");
    EXPECT_EQ(rows[1]->row().id, "app:notes");
    EXPECT_EQ(rows[2]->row().id, "hotkey:ctrl+opt+t");
    // isVisibleTo(row) asks whether the part would show if its row did, so the answer does not
    // depend on where the list is scrolled.
    EXPECT_TRUE(find(rows[0], "noHotkey")->isVisibleTo(rows[0]));
    EXPECT_TRUE(find(rows[0], "tileGlyph")->isVisibleTo(rows[0]));
    EXPECT_FALSE(find(rows[1], "tileGlyph")->isVisibleTo(rows[1]));
    // The file says "ctrl+opt+p". The row shows the words on the keys instead: Ctrl, Alt and P as
    // keycaps, "ctrl+alt+p" in the field.
    EXPECT_EQ(find<KeycapRow>(rows[1], "keycaps")->labels(), (std::vector<std::string>{"Ctrl", "Alt", "P"}));
    EXPECT_EQ(find<QLineEdit>(rows[1], "hotkeyField")->text(), "ctrl+alt+p");
    // The target com.example.terminal has no name of its own in the file, so the row goes by the
    // last part of its id.
    EXPECT_EQ(find<QLabel>(rows[2], "name")->text(), "terminal");
    EXPECT_FALSE(find<QWidget>(settings().page(), "emptyText")->isVisibleTo(view.get()));
    EXPECT_EQ(banner(), nullptr);  // no banner, no status line
}

// Three apps name the same unreadable icon file and differ in what else exists for them. Solid red
// stands for the registered icon and solid blue for the bundle's, so the colour drawn tells which
// source was used; the app with neither falls back to its letter.
TEST_F(SettingsViewTest, AnIconFileThatIsNoImageGivesWayToTheNextSource) {
    // Encodes a one-colour 8 by 8 image in memory. One flat colour means that scaling the icon to
    // the mark's size leaves the middle pixel as it was.
    const auto png = [](QColor colour) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const auto write = [](const std::string& path, const std::vector<std::uint8_t>& bytes) {
        // std::ofstream creates the file but not its folders, so they are made first. The stream
        // is a temporary and closes at the end of its statement, which puts the bytes on disk
        // before the next step reads them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const std::string text = home + "/icons/not-an-image.png";
    write(text, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    // Mail has the icon the desktop registered for it, Notes only its bundle's, Solo nothing.
    write(DesktopRegistration::iconPath(UserFolders(home), "app.quillbay.web.mail"), png(Qt::red));
    // The bundle folder is "Notes.app" with a capital N, matching the app's name in the config
    // below and not its lower-case slug.
    write(QuillbayPaths::appsDirectory(UserFolders(home)) + "/Notes.app/Contents/Resources/AppIcon.icns",
          ICNSWriter::wrappingPNG(png(Qt::blue)));
    std::string config;
    for (const char* app : {"mail", "Notes", "solo"}) {
        // For "Notes" this gives the table [apps.notes] and the id app.quillbay.web.notes, while
        // name keeps its capital. "mail" and "solo" are the same in both.
        const std::string slug = QString::fromUtf8(app).toLower().toStdString();
        config += "\n[apps." + slug + "]\nname = \"" + app + "\"\nurl = \"https://" + slug + ".example.com/\"\n" +
                  "bundle_id = \"app.quillbay.web." + slug + "\"\nicon = \"" + text + "\"\n";
    }
    openSettings(config);
    const auto rows = find<SavedShortcutList>(settings().page(), "savedShortcuts")->rows();
    ASSERT_EQ(rows.size(), 3u);
    const auto centre = [](SavedAppMark* mark) {
        // Reads the pixel in the middle of the drawn mark as "#rrggbb", so the test sees what is
        // painted and not only which file was chosen.
        return mark->grab().toImage().pixelColor(mark->width() / 2, mark->height() / 2).name().toStdString();
    };
    auto* mail = find<SavedAppMark>(rows[0], "mark");
    auto* notes = find<SavedAppMark>(rows[1], "mark");
    auto* solo = find<SavedAppMark>(rows[2], "mark");
    EXPECT_TRUE(mail->hasIcon());
    EXPECT_EQ(centre(mail), "#ff0000");
    EXPECT_TRUE(notes->hasIcon());
    EXPECT_EQ(centre(notes), "#0000ff");
    EXPECT_FALSE(solo->hasIcon());  // the letter tile
    // The name is "solo" in lower case; the tile capitalises its letter.
    EXPECT_EQ(solo->letter(), "S");
}

// An installed app goes by its desktop entry: its row shows the entry's Name and the icon the
// entry names, from the icon theme (xterm's is an SVG in hicolor, gtk3-demo's a PNG), not a
// letter tile; a target without an entry keeps its short name and letter.
TEST_F(SettingsViewTest, AnInstalledAppsRowShowsItsEntrysNameAndIcon) {
    // These are the desktop entries of the machine that runs the test, so debian-xterm and
    // gtk3-demo must be installed there. The folder is set before the window opens, so the rows
    // can find the entries when they are built.
    desktop.apps.setFolders({"/usr/share/applications"});
    // The targets are inline tables with a `bundle` key here, where the shared text above uses
    // plain strings. Both forms give an app hotkey row.
    openSettings(
        "\n[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"debian-xterm\" }\n\"ctrl+opt+g\" = { bundle = \"gtk3-demo\" }\n"
        "\"ctrl+opt+e\" = { bundle = \"com.example.editor\" }\n");
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"hotkey:ctrl+opt+t", "XTerm", true},
        {"hotkey:ctrl+opt+g", "GTK+ Demo", true},
        {"hotkey:ctrl+opt+e", "editor", false},
    };
    for (const auto& [id, name, icon] : cases) {
        ShortcutRow* row = list->row(id);
        // row() answers null for an id that is not in the list, so this stops the test before the
        // row is used.
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(find<QLabel>(row, "name")->text().toStdString(), name);
        EXPECT_EQ(find<SavedAppMark>(row, "mark")->hasIcon(), icon) << id;
    }
    gallery("settings-installed-apps");
}

TEST_F(SettingsViewTest, AppsTabWithNothingSavedShowsItsEmptyText) {
    openSettings("");
    auto* empty = find<QLabel>(settings().page(), "emptyText");
    EXPECT_TRUE(empty->isVisibleTo(view.get()));
    EXPECT_EQ(empty->text(), "No web apps or app hotkeys yet. Add a site and Quillbay will give it a launcher icon and "
                             "its own cookies.");
    // With nothing to list, the card is hidden as well, so no empty frame stands beside the text.
    EXPECT_FALSE(find(settings().page(), "shortcutCard")->isVisibleTo(view.get()));
}

// Follows one row widget through a chord change and an outside change. The list has to update that
// widget in place: a rebuilt row would lose the open editor and the name being typed.
TEST_F(SettingsViewTest, ChordFieldReturnSetsTheHotkeyAndTheRowKeepsItsOpenEditor) {
    openSettings();
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    ShortcutRow* mail = list->row("app:mail");
    press(find<QAbstractButton>(mail, "edit"));
    ASSERT_TRUE(mail->editing());
    EXPECT_EQ(find<QLineEdit>(mail, "draftDetail")->text(), "https://mail.example.com/");
    EXPECT_EQ(find<QLineEdit>(mail, "draftTile")->text(), "left");
    // typeInto() adds to what the field holds: "Mail" becomes "Mail Post". Tests that want a new
    // value call clearField() first.
    typeInto(find<QLineEdit>(mail, "draftName"), " Post");

    auto* field = find<QLineEdit>(mail, "hotkeyField");
    // Mail has no chord yet, so the field starts empty and needs no clearing. The spaces around
    // the chord are dropped before it is stored.
    typeInto(field, " ctrl+opt+m ");
    pressReturn(field);
    EXPECT_THAT(configText(), HasSubstr("hotkey = \"ctrl+opt+m\""));
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::ok);
    // The same widget, its editor still open with what was typed.
    EXPECT_EQ(list->row("app:mail"), mail);
    EXPECT_TRUE(mail->editing());
    EXPECT_EQ(find<QLineEdit>(mail, "draftName")->text(), "Mail Post");
    EXPECT_EQ(find<KeycapRow>(mail, "keycaps")->labels(), (std::vector<std::string>{"Ctrl", "Alt", "M"}));

    // A change from elsewhere (the command line) leaves the open editor alone.
    model->handleRPC({"hotkey", "set", "ctrl+opt+e", "com.example.editor"});
    settle();
    // The three rows from the file and the one just added.
    EXPECT_EQ(list->rows().size(), 4u);
    EXPECT_TRUE(mail->editing());
    EXPECT_EQ(find<QLineEdit>(mail, "draftName")->text(), "Mail Post");
}

// Regression: a row whose chord was changed went to the end of the list, away from the pointer
// that edited it. It keeps its place, in the list and in the file.
TEST_F(SettingsViewTest, AnAppHotkeyRowKeepsItsPlaceWhenItsChordChanges) {
    // `apps` ends inside [hotkeys], so these two lines join that table and give three app hotkeys
    // in a row. The one edited below is the first of them, where a move to the end would be easy
    // to see.
    openSettings(apps + "\"ctrl+opt+u\" = \"com.example.u\"\n\"ctrl+opt+v\" = \"com.example.v\"\n");
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    // Reads the ids from the list on each call, so the same lambda gives the order before and
    // after the change.
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const ShortcutRow* row : list->rows()) out.push_back(row->row().id);
        return out;
    };
    ASSERT_EQ(ids(), (std::vector<std::string>{"app:mail", "app:notes", "hotkey:ctrl+opt+t", "hotkey:ctrl+opt+u",
                                               "hotkey:ctrl+opt+v"}));
    const int top = list->row("hotkey:ctrl+opt+t")->y();
    // An app hotkey's row id contains its chord. This id is good only until the change is saved;
    // from then on the row answers to "hotkey:ctrl+opt+y".
    auto* field = find<QLineEdit>(list->row("hotkey:ctrl+opt+t"), "hotkeyField");
    clearField(field);
    // Typed with "alt", stored and identified with "opt": ctrl+alt+y becomes ctrl+opt+y.
    typeInto(field, "ctrl+alt+y");
    pressReturn(field);
    settle();
    EXPECT_EQ(ids(), (std::vector<std::string>{"app:mail", "app:notes", "hotkey:ctrl+opt+y", "hotkey:ctrl+opt+u",
                                               "hotkey:ctrl+opt+v"}));
    EXPECT_EQ(list->row("hotkey:ctrl+opt+y")->y(), top);
    // The changed entry is written in the inline table form, in its old position. Its two
    // neighbours keep their plain string form, so an edit rewrites only its own line.
    EXPECT_THAT(configText(), HasSubstr("[hotkeys]\n\"ctrl+opt+y\" = { bundle = \"com.example.terminal\" }\n"
                                        "\"ctrl+opt+u\" = \"com.example.u\"\n\"ctrl+opt+v\" = \"com.example.v\"\n"));
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::ok);
}

// A refused save has to leave three things alone: the file, the open editor and what was typed in
// it. The same editor can then be corrected and saved.
TEST_F(SettingsViewTest, SavingAWebAppWithABadTileKeepsTheEditorAndShowsTheError) {
    openSettings();
    ShortcutRow* mail = find<SavedShortcutList>(settings().page(), "savedShortcuts")->row("app:mail");
    press(find<QAbstractButton>(mail, "edit"));
    clearField(find<QLineEdit>(mail, "draftTile"));
    typeInto(find<QLineEdit>(mail, "draftTile"), "sideways");
    // The whole file is compared after the press, so a partial write of the other draft fields
    // would fail as well.
    const std::string before = configText();
    press(find<QAbstractButton>(mail, "save"));
    EXPECT_EQ(configText(), before);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->textLabel()->text(), "Unknown tile sideways.");
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::err);
    EXPECT_TRUE(mail->editing());

    clearField(find<QLineEdit>(mail, "draftTile"));
    typeInto(find<QLineEdit>(mail, "draftTile"), "right");
    press(find<QAbstractButton>(mail, "save"));
    EXPECT_FALSE(mail->editing());
    // The draft accepts the short word "right" and the file gets the full name, "right-half".
    EXPECT_THAT(configText(), HasSubstr("tile = \"right-half\"\n"));
}

// Covers the three ways a removal can go: asked and cancelled, asked and confirmed, and done
// without a question when an app hotkey is saved with an empty chord.
TEST_F(SettingsViewTest, RemovingAsksFirstAndCancelKeepsEverything) {
    openSettings();
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    ShortcutRow* mail = list->row("app:mail");
    press(find<QAbstractButton>(mail, "remove"));
    // confirmation() gives the open question and is null once it has been answered, so it also
    // tells whether a row asked at all.
    QMessageBox* ask = mail->confirmation();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), "Remove Mail?");
    EXPECT_EQ(ask->informativeText(), "This removes the web app and its launcher icon.");
    const std::string before = configText();
    press(find<QAbstractButton>(ask, "cancelRemove"));
    EXPECT_EQ(configText(), before);
    EXPECT_EQ(mail->confirmation(), nullptr);

    ShortcutRow* terminal = list->row("hotkey:ctrl+opt+t");
    press(find<QAbstractButton>(terminal, "remove"));
    ask = terminal->confirmation();
    ASSERT_NE(ask, nullptr);
    // The wording depends on the kind of row: a web app is named in the question, an app hotkey is
    // not, and its text says that the app itself stays.
    EXPECT_EQ(ask->text(), "Remove this hotkey?");
    EXPECT_EQ(ask->informativeText(), "This removes the hotkey. The app stays installed.");
    press(find<QAbstractButton>(ask, "confirmRemove"));
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+t")));
    EXPECT_EQ(list->row("hotkey:ctrl+opt+t"), nullptr);
    // Three rows at the start, less the one confirmed. The cancelled removal of mail took nothing
    // away.
    EXPECT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(banner(), nullptr);  // success clears, no success message

    // An app hotkey whose chord is cleared and saved goes without asking.
    model->handleRPC({"hotkey", "set", "ctrl+opt+y", "com.example.editor"});
    settle();
    ShortcutRow* editor = list->row("hotkey:ctrl+opt+y");
    ASSERT_NE(editor, nullptr);
    press(find<QAbstractButton>(editor, "edit"));
    // The chord is the entry's key in [hotkeys], so an app hotkey without one has nothing to be
    // stored under. Saving it empty removes the entry.
    clearField(find<QLineEdit>(editor, "hotkeyField"));
    press(find<QAbstractButton>(editor, "save"));
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+y")));
    EXPECT_EQ(editor->confirmation(), nullptr);
}

// A long list opens with about a screenful of rows; the rest are built once the window shows,
// in order, in the Tab order, and without disturbing a row being typed in or a change that
// arrives meanwhile.
TEST_F(SettingsViewTest, LongListBuildsTheRowsBelowTheFirstScreenAfterOpening) {
    std::string extra;
    for (int i = 0; i < 80; ++i) {
        // Counting from 100 gives each site three digits, site100 to site179, so text order and
        // number order agree.
        const std::string n = std::to_string(100 + i);
        extra += "\n[apps.site" + n + "]\nname = \"Site " + n + "\"\nurl = \"https://site" + n +
                 ".example.com/\"\nbundle_id = \"app.quillbay.web.site" + n + "\"\n";
    }
    // The second hotkey targets a web app by its slug. Its row should then show that app's name,
    // "Site 105", which is checked near the end.
    extra += "\n[hotkeys]\n\"ctrl+opt+t\" = \"com.example.terminal\"\n\"ctrl+opt+u\" = \"site105\"\n";
    writeConfig(std::string(ConfigFile::defaultText()) + extra);
    launch();
    model->setSettingsTab(SettingsTab::hotkeys);
    // Built and shown by hand, with no settle(), so that the rows can be counted while part of the
    // list is still pending.
    view.reset(new SettingsView(*model));
    view->resize(view->minimumSize());
    view->show();
    auto* list = find<SavedShortcutList>(settings().page(), "savedShortcuts");
    const std::size_t opened = list->builtRows();
    // The bounds are wide because the exact number depends on the window and row heights. They
    // show that some rows are ready at once and that most of the 82 are not.
    EXPECT_GT(opened, 3u);
    EXPECT_LT(opened, 40u);
    EXPECT_TRUE(find(list, "pendingRows")->isVisibleTo(view.get()));
    // The stand-in is as tall as the rows it stands for: the list does not grow as they come.
    const int tall = list->sizeHint().height();
    gallery("settings-long-list-opening");

    // Typing into the first row while the rest are built, and a hotkey added from elsewhere.
    auto* first = list->findChild<ShortcutRow*>("row-app:site100");
    ASSERT_NE(first, nullptr);
    auto* field = find<QLineEdit>(first, "hotkeyField");
    field->setFocus();
    QTest::keyClicks(field, "ctrl+op");
    // The text is seven characters long and the cursor is put after the fourth. Setting the
    // field's text again would move the cursor to the end, so this position shows whether the
    // field was touched.
    field->setCursorPosition(4);
    model->handleRPC({"hotkey", "set", "ctrl+opt+e", "com.example.editor"});
    // 83 is 80 sites, two hotkeys from the file and the one just added. Each turn runs the
    // desktop's queued work and then Qt's events. The limit of 1000 turns makes a stalled build
    // fail at the ASSERT below and not hang.
    for (int turn = 0; turn < 1000 && list->builtRows() < 83; ++turn) {
        desktop.runUntilIdle();
        QApplication::processEvents();
    }
    ASSERT_EQ(list->builtRows(), 83u);
    settle();
    EXPECT_FALSE(find(list, "pendingRows")->isVisibleTo(view.get()));
    EXPECT_EQ(list->sizeHint().height(), tall + find(list, "row-hotkey:ctrl+opt+e")->height());
    EXPECT_EQ(list->findChild<ShortcutRow*>("row-app:site100"), first);
    EXPECT_EQ(field->text(), "ctrl+op");
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_TRUE(field->hasFocus());

    const std::vector<ShortcutRow*> rows = list->rows();
    ASSERT_EQ(rows.size(), 83u);
    // Rows 0 to 79 are the sites, 80 and 81 the hotkeys from the file, and 82 the one that arrived
    // during the build.
    EXPECT_EQ(rows[79]->row().id, "app:site179");
    EXPECT_EQ(rows[81]->row().id, "hotkey:ctrl+opt+u");
    EXPECT_EQ(find<QLabel>(rows[81], "name")->text(), "Site 105");
    EXPECT_EQ(rows[82]->row().id, "hotkey:ctrl+opt+e");
    // Walks Qt's focus chain, which holds every widget of the window, past those that do not take
    // Tab. It looks only at the focus policy, not at whether a widget is shown.
    const auto nextTabStop = [](QWidget* widget) {
        do widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i]->y(), rows[i - 1]->y()) << i;
        // Tab leaves a row's last button for the next row's first.
        EXPECT_EQ(nextTabStop(find(rows[i - 1], "remove")), find(rows[i], "open")) << i;
    }
    // Qt puts a newly made widget at the end of the focus chain. Rows built late would therefore
    // come after the add row's fields unless they are moved, and this checks that Tab still leaves
    // the last row for addChord.
    EXPECT_EQ(nextTabStop(find(rows.back(), "remove")), find(settings().page(), "addChord"));
}

// Takes several chord fields through the same cycle: the preview follows each keystroke, Return
// stores or refuses, and a refusal puts the stored chord back. Later steps build on earlier ones,
// so their order counts.
TEST_F(SettingsViewTest, HotkeyFieldsSaveOnReturnOnlyAndARefusalShowsUnderTheFieldWithTheStoredChord) {
    openSettings(apps, SettingsTab::hotkeys);
    // The cast is right only because the window was opened on the Hotkeys tab.
    auto* page = static_cast<HotkeySettings*>(settings().page());
    HotkeyDraft* arrange = page->general(SettingsRules::GeneralChord::arrangeLayer);
    // The file's "opt" and "cmd" appear as "alt" and "super" here, and as the matching keycaps in
    // the preview.
    EXPECT_EQ(arrange->field()->text(), "ctrl+alt+super+space");
    EXPECT_EQ(arrange->preview()->labels(), (std::vector<std::string>{"Ctrl", "Alt", "Super", "Space"}));

    const std::string before = configText();
    clearField(arrange->field());
    EXPECT_FALSE(arrange->preview()->isVisibleTo(view.get()));
    EXPECT_EQ(configText(), before);  // typing stores nothing
    EXPECT_EQ(arrange->field()->placeholderText(), "ctrl+alt+super+space");
    pressReturn(arrange->field());
    // This chord may not be empty, so Return on the cleared field is a refusal and the file stays
    // as it was. The message quotes the typed text, which is why nothing stands before its full
    // stop.
    EXPECT_EQ(configText(), before);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->textLabel()->text(), "Could not read hotkey .");
    // The field shows the chord in force again, and the refusal stands right under it.
    EXPECT_EQ(arrange->field()->text(), "ctrl+alt+super+space");
    EXPECT_TRUE(arrange->refusal()->isVisibleTo(view.get()));
    EXPECT_EQ(arrange->refusal()->textLabel()->text(), "Could not read hotkey .");
    // Adds nothing: the field already holds the restored chord, and Return submits it unchanged.
    typeInto(arrange->field(), "");
    pressReturn(arrange->field());  // stored again: the refusal goes
    EXPECT_FALSE(arrange->refusal()->isVisibleTo(view.get()));

    // Typed in the words on the keys, stored in the file's.
    HotkeyDraft* layout = page->general(SettingsRules::GeneralChord::layout);
    clearField(layout->field());
    // Order and case are free when typing. Super+Ctrl+Alt+Y is shown as Ctrl, Alt, Super, Y and
    // stored as ctrl+opt+cmd+y.
    typeInto(layout->field(), "Super+Ctrl+Alt+Y");
    EXPECT_EQ(layout->preview()->labels(), (std::vector<std::string>{"Ctrl", "Alt", "Super", "Y"}));
    pressReturn(layout->field());
    EXPECT_THAT(configText(), HasSubstr("layout_hotkey = \"ctrl+opt+cmd+y\"\n"));
    EXPECT_EQ(banner(), nullptr);

    HotkeyDraft* leader = page->general(SettingsRules::GeneralChord::leader);
    // Unlike the arrange chord, the leader key starts with no value, and its placeholder says so
    // where the other repeats its chord.
    EXPECT_EQ(leader->field()->placeholderText(), "Empty");
    typeInto(leader->field(), "caps");
    pressReturn(leader->field());
    EXPECT_THAT(configText(), HasSubstr("leader_key = \"caps\""));
    EXPECT_EQ(banner(), nullptr);

    HotkeyDraft* fill = page->binding("fill");
    // binding() looks a field up by its id in the file and can answer null, so it is checked
    // before use.
    ASSERT_NE(fill, nullptr);
    clearField(fill->field());
    typeInto(fill->field(), "  ctrl+opt+cmd+g ");
    EXPECT_EQ(fill->preview()->labels(), (std::vector<std::string>{"Ctrl", "Alt", "Super", "G"}));
    pressReturn(fill->field());
    EXPECT_THAT(configText(), HasSubstr("fill = \"ctrl+opt+cmd+g\""));

    // A chord some other binding uses is refused with the conflict's own words.
    HotkeyDraft* left = page->binding("focus_left");
    ASSERT_NE(left, nullptr);
    clearField(left->field());
    // This is the chord that `fill` was given just above. Without that step there would be no
    // conflict to refuse.
    typeInto(left->field(), "ctrl+opt+cmd+g");
    const std::string kept = configText();
    pressReturn(left->field());
    EXPECT_EQ(configText(), kept);
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::err);
    EXPECT_EQ(left->field()->text(), "ctrl+alt+super+left");
    EXPECT_EQ(left->preview()->labels(), (std::vector<std::string>{"Ctrl", "Alt", "Super", "\u2190"}));
    // The line under the field and the banner at the foot carry the same words, so the two are
    // compared with each other and no sentence is spelled out.
    EXPECT_EQ(left->refusal()->textLabel()->text(), banner()->textLabel()->text());
    // Readable without scrolling to the foot of the long tab: the line is next to the field.
    EXPECT_LT(left->refusal()->mapTo(left, QPoint()).y() - left->field()->mapTo(left, QPoint()).y(), 60);
}

// Regression: at the window's own size every four-key chord lost its last keycap
// ("Ctrl Alt Shift [←]").
TEST_F(SettingsViewTest, EveryChordAndTitleOfTheHotkeysTabShowsWhole) {
    // The default chords are the long ones: four keys for every move.
    ASSERT_NE(ConfigFile::defaultText().find("move_left = \"ctrl+opt+shift+cmd+left\""), std::string::npos);
    // Gives mail a chord of five keys, one more than the longest default ones, so the saved
    // shortcut rows are tried at their widest as well.
    const std::string appsWithLongChords =
        "\n[apps.mail]\nname = \"Mail\"\nurl = \"https://mail.example.com/\"\nbundle_id = \"app.quillbay.web.mail\"\n"
        "hotkey = \"ctrl+opt+cmd+shift+pagedown\"\n";
    for (const std::string& text : {std::string(ConfigFile::defaultText()) + apps, std::string(ConfigFile::defaultText()) + appsWithLongChords}) {
        // The view refers to the model, so it goes first. Both must be gone before the next config
        // is written and launched.
        view.reset();
        model.reset();
        writeConfig(text);
        launch();
        model->setSettingsTab(SettingsTab::hotkeys);
        open(new SettingsView(*model));
        // Whether a text is cut off depends on the width, so the check below means something only
        // at this size.
        ASSERT_EQ(view->size(), QSize(720, 620));
        EXPECT_THAT(clippedTexts(view.get()), IsEmpty());
        // The fields still line up: every chord row's preview column has one width.
        auto* page = static_cast<HotkeySettings*>(settings().page());
        // The preview's parent is the column that holds the keycaps. If it has the same width in
        // each row, the fields beside it start at the same place whether the chord is short or
        // long.
        const int column = page->binding("move_left")->preview()->parentWidget()->width();
        for (const char* id : {"focus_left", "layout_1", "exit_escape"}) {
            EXPECT_EQ(page->binding(id)->preview()->parentWidget()->width(), column) << id;
        }
        EXPECT_EQ(page->general(SettingsRules::GeneralChord::arrangeLayer)->preview()->parentWidget()->width(), column);
    }
    gallery("settings-hotkeys-long-chords");
}

// Marks chords as taken on the fake desktop, then checks the warnings in three places: the binding
// fields, the saved shortcut rows and the Agents tab. Fields with a free chord are checked too,
// since a warning shown everywhere would pass otherwise.
TEST_F(SettingsViewTest, ChordsTheDesktopHoldsSaySoInTheirRows) {
    for (std::string_view text : {"ctrl+opt+cmd+left", "ctrl+opt+cmd+space", "ctrl+opt+t", "ctrl+opt+cmd+a"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        // The desktop knows a chord by key code and modifier mask, so the text is parsed and
        // converted first. code() gives an optional that is dereferenced unchecked, so each key in
        // the list must have a code. The refusals are set before the window opens, so the chords
        // are already taken when the controller starts.
        desktop.hotKeys.refuse(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    // One the app of another home on this display holds.
    const HotkeyChord theirs = HotkeyParser::parse("ctrl+opt+cmd+1");
    desktop.hotKeys.refuseAsQuillbays(*MacKeyCodes::code(theirs.key), MacKeyCodes::carbonModifiers(theirs.modifiers));
    openSettings(apps, SettingsTab::hotkeys);
    auto* page = static_cast<HotkeySettings*>(settings().page());
    const QString sentence = "Your desktop already uses this chord.";
    const auto warned = [&](HotkeyDraft* draft) {
        // A hidden warning counts as an empty string, which lets one comparison check both the
        // words and whether they show.
        return draft->warning()->isVisibleTo(view.get()) ? draft->warning()->text() : QString();
    };
    EXPECT_EQ(warned(page->binding("focus_left")), sentence);
    EXPECT_EQ(warned(page->binding("focus_right")), "");
    EXPECT_EQ(warned(page->general(SettingsRules::GeneralChord::arrangeLayer)), sentence);
    EXPECT_EQ(warned(page->general(SettingsRules::GeneralChord::newApp)), "");
    EXPECT_EQ(warned(page->binding("layout_1")), "Another Quillbay on this display already uses this chord.");
    auto* list = find<SavedShortcutList>(page, "savedShortcuts");
    const auto rowWarning = [&](const char* id) {
        kit::Label* line = list->row(id)->heldWarning();
        // A row may have no warning label at all, so null is treated like a hidden one.
        return line && line->isVisibleTo(view.get()) ? line->text() : QString();
    };
    EXPECT_EQ(rowWarning("hotkey:ctrl+opt+t"), sentence);
    EXPECT_EQ(rowWarning("app:notes"), "");
    gallery("settings-hotkeys-held");

    // Focus left moved to a free chord: its line goes; the arrange layer's stays.
    HotkeyDraft* left = page->binding("focus_left");
    clearField(left->field());
    typeInto(left->field(), "ctrl+opt+cmd+g");
    pressReturn(left->field());
    EXPECT_EQ(warned(left), "");
    EXPECT_EQ(warned(page->general(SettingsRules::GeneralChord::arrangeLayer)), sentence);
    // The app hotkey moved off its held chord, from the command line: its row follows.
    model->handleRPC({"hotkey", "unset", "ctrl+opt+t", "--yes"});
    // The chord is changed by removing one entry and adding another, so the row has a new id and
    // has to be looked up under ctrl+opt+u.
    model->handleRPC({"hotkey", "set", "ctrl+opt+u", "com.example.terminal"});
    settle();
    EXPECT_EQ(rowWarning("hotkey:ctrl+opt+u"), "");

    // The agent's chord, shown on the Agents tab while its switch is on.
    model->setSettingsTab(SettingsTab::agents);
    settle();
    auto* agentHeld = find<QLabel>(settings().page(), "agentChordHeld");
    EXPECT_TRUE(agentHeld->isVisibleTo(view.get()));
    EXPECT_EQ(agentHeld->text(), sentence);
    // The agent's hotkey starts switched on, so this press turns it off. The chord is then not
    // wanted, and the line about it goes.
    press(find<QAbstractButton>(settings().page(), "agentEnabled"));
    EXPECT_FALSE(agentHeld->isVisibleTo(view.get()));
}

// The button is enabled only while both fields hold text. A successful add empties both, ready for
// the next one.
TEST_F(SettingsViewTest, AddingAnAppHotkeyNeedsBothFieldsAndEmptiesThem) {
    openSettings(apps, SettingsTab::hotkeys);
    auto* chord = find<QLineEdit>(settings().page(), "addChord");
    auto* target = find<QLineEdit>(settings().page(), "addTarget");
    auto* set = find<QAbstractButton>(settings().page(), "addSet");
    EXPECT_FALSE(set->isEnabled());
    typeInto(chord, "ctrl+opt+e");
    EXPECT_FALSE(set->isEnabled());
    typeInto(target, "com.example.editor");
    EXPECT_TRUE(set->isEnabled());
    press(set);
    EXPECT_THAT(configText(), HasSubstr("com.example.editor"));
    EXPECT_EQ(chord->text(), "");
    EXPECT_EQ(target->text(), "");
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::ok);
    // The list above shows the new hotkey at once.
    EXPECT_NE(find<SavedShortcutList>(settings().page(), "savedShortcuts")->row("hotkey:ctrl+opt+e"), nullptr);
}

// Regression: Return in the add row's fields did nothing; it saves there as "Set" does, and only
// when both fields hold text.
TEST_F(SettingsViewTest, ReturnInEitherFieldOfTheAddRowSetsTheHotkey) {
    openSettings(apps, SettingsTab::hotkeys);
    auto* chord = find<QLineEdit>(settings().page(), "addChord");
    auto* target = find<QLineEdit>(settings().page(), "addTarget");
    const std::string before = configText();
    typeInto(chord, "ctrl+opt+e");
    pressReturn(chord);
    // The chord alone is not enough. Return neither stores nor clears anything, and it gives no
    // message either.
    EXPECT_EQ(configText(), before);  // no app yet: nothing is set, the chord stays
    EXPECT_EQ(chord->text(), "ctrl+opt+e");
    EXPECT_EQ(banner(), nullptr);

    struct Case {
        const char* chord;
        const char* app;
        QLineEdit* pressedIn;
    };
    // The first keeps the chord typed above.
    for (const Case c : {Case{"", "com.example.editor", chord}, Case{"ctrl+opt+g", "com.example.mail", target}}) {
        SCOPED_TRACE(c.app);
        // For the first case this types nothing, so the ctrl+opt+e left from above is used. For
        // the second the field was emptied by the save before it, so the text is new.
        typeInto(chord, c.chord);
        typeInto(target, c.app);
        // Return is pressed in the chord field in one case and in the target field in the other,
        // so each of them is shown to save.
        pressReturn(c.pressedIn);
        EXPECT_THAT(configText(), HasSubstr(std::string(c.app)));
        EXPECT_EQ(chord->text(), "");
        EXPECT_EQ(target->text(), "");
        ASSERT_NE(banner(), nullptr);
        EXPECT_EQ(banner()->kind(), StatusLine::Kind::ok);
    }
    EXPECT_NE(find<SavedShortcutList>(settings().page(), "savedShortcuts")->row("hotkey:ctrl+opt+e"), nullptr);
    EXPECT_NE(find<SavedShortcutList>(settings().page(), "savedShortcuts")->row("hotkey:ctrl+opt+g"), nullptr);
}

// Regression: the Tiling tab named held chords as if they worked.
TEST_F(SettingsViewTest, TheTilingTabMarksTheChordsTheDesktopHolds) {
    // The note is split around its one sentence about the arrange layer. Both halves must stay the
    // same whether that chord is held or not; only the sentence between them and the ending
    // change.
    const std::string intro = "Tile chords work any time: hold Ctrl, Alt and Super, then the key. Shift moves the "
                              "window. Ctrl+Alt+Super+P cycles layouts (P for preset: L is focus right, as in vim). ";
    const std::string rest = " While it is on, arrows or HJKL move focus, 1 through 6 apply layouts, F fills the "
                             "screen, ] and [ move between displays, and Return or Esc leaves.";
    openSettings(apps, SettingsTab::tiling);
    EXPECT_EQ(find<QLabel>(settings().page(), "tileChordsNote")->text().toStdString(),
              intro + "Ctrl+Alt+Super+Space turns the arrange layer on." + rest);

    // Starts the app again with the same config on a desktop that now holds two chords. The view
    // goes before the model it refers to, and `desktop` outlives both, so the refusals are in
    // place when openSettings() launches.
    view.reset();
    model.reset();
    for (std::string_view text : {"ctrl+opt+cmd+space", "ctrl+opt+cmd+left"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        desktop.hotKeys.refuse(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    openSettings(apps, SettingsTab::tiling);
    EXPECT_EQ(find<QLabel>(settings().page(), "tileChordsNote")->text().toStdString(),
              intro + "Ctrl+Alt+Super+Space (held) turns the arrange layer on." + rest +
                  " Your desktop already uses Ctrl+Alt+Super+Space and Ctrl+Alt+Super+←, so Quillbay cannot use "
                  "them: pick other chords in Settings › Hotkeys.");
}

// Presses each control and looks for its key in the file. The second half goes the other way: it
// changes the file or the desktop and checks what the controls then show.
TEST_F(SettingsViewTest, TilingControlsWriteOneSettingEach) {
    openSettings(apps, SettingsTab::tiling);
    auto* gap = find<kit::Segmented>(settings().page(), "gapPicker");
    EXPECT_EQ(gap->selected(), 0);
    press(gap->segment(3));
    EXPECT_THAT(configText(), HasSubstr("tile_gap = 24"));
    EXPECT_EQ(gap->selected(), 3);

    auto* standard = find<QAbstractButton>(settings().page(), "styleStandard");
    // The two style buttons exclude each other: selecting Standard clears Slim.
    press(standard);
    EXPECT_THAT(configText(), HasSubstr("window_style = \"standard\""));
    EXPECT_TRUE(standard->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(settings().page(), "styleSlim")->isChecked());
    press(standard);  // again: still selected
    EXPECT_TRUE(standard->isChecked());

    auto* autoTile = find<kit::Switch>(settings().page(), "autoTile");
    press(autoTile);
    EXPECT_THAT(configText(), HasSubstr("auto_tile = true"));
    auto* animate = find<kit::Switch>(settings().page(), "animateTiles");
    press(animate);
    EXPECT_THAT(configText(), HasSubstr("animate_tiles = false"));

    // A stored gap between presets shows as its nearest one, smaller on a tie.
    const std::vector<std::pair<std::string, int>> nearest = {{"12", 1}, {"13", 2}, {"4", 0}, {"-3", 0}, {"40", 3}};
    // The cases fit presets of 0, 8, 16 and 24. 12 lies midway between 8 and 16 and takes the
    // smaller, segment 1; 13 is nearer 16, segment 2; 4 lies midway between 0 and 8 and takes
    // segment 0. Values outside the range, -3 and 40, go to the first and last segment.
    for (const auto& [stored, segment] : nearest) {
        std::string text(ConfigFile::defaultText());
        // 12 is the length of "tile_gap = 0". Each round starts from the default text, so that
        // line is there to be found whatever the round before stored.
        text.replace(text.find("tile_gap = 0"), 12, "tile_gap = " + stored);
        editConfig(text);
        settle();
        EXPECT_EQ(gap->selected(), segment) << stored;
    }
    EXPECT_THAT(configText(), HasSubstr("tile_gap = 40"));  // shown as Large, stored as it was

    desktop.model.accessibilityTrusted = false;
    // Changing the fake desktop's flag alone tells the controller nothing; census() makes it look
    // again.
    model->census();
    settle();
    auto* status = find<QLabel>(settings().page(), "accessibilityStatus");
    auto* allow = find<QAbstractButton>(settings().page(), "allowAccessibility");
    EXPECT_EQ(status->text(), "Window access is off. Start a window manager to move windows.");
    EXPECT_EQ(allow->text(), "Check window access");
    press(allow);  // still no window manager: nothing changes
    EXPECT_EQ(allow->text(), "Check window access");
    desktop.model.accessibilityTrusted = true;
    // There is no census() this time: the press itself checks again, and the texts change at once.
    // With access on there is nothing more to ask, so the button is disabled.
    press(allow);
    EXPECT_EQ(status->text(), "Window access is on.");
    EXPECT_EQ(allow->text(), "Window access is on");
    EXPECT_FALSE(allow->isEnabled());
}

// The command field differs from the chord fields: it stores while typing, without Return. The
// text is split into words as a shell would, and quoted words stay together as one argument.
TEST_F(SettingsViewTest, AgentsTabStoresEveryKeystrokeAsSeparateArguments) {
    openSettings("", SettingsTab::agents);
    auto* command = find<QLineEdit>(settings().page(), "agentCommand");
    auto* error = find<StatusLine>(settings().page(), "agentError");
    EXPECT_TRUE(error->isVisibleTo(view.get()));  // the hotkey is on and no command is set
    typeInto(command, "claude \"big one\" x");
    // Three arguments, not four: the quotes keep "big one" together and are not stored themselves.
    EXPECT_THAT(configText(), HasSubstr("agent_command = [\"claude\", \"big one\", \"x\"]"));
    EXPECT_FALSE(error->isVisibleTo(view.get()));
    EXPECT_EQ(command->text(), "claude \"big one\" x");  // the typed text stays as typed

    clearField(command);
    EXPECT_THAT(configText(), HasSubstr("agent_command = []"));
    EXPECT_TRUE(error->isVisibleTo(view.get()));
    EXPECT_EQ(banner(), nullptr);  // the prompt is the card's, not the banner's

    auto* enabled = find<kit::Switch>(settings().page(), "agentEnabled");
    press(enabled);
    EXPECT_THAT(configText(), HasSubstr("agent_hotkey_enabled = false"));
    // The command is still empty here. The notice is about a hotkey with nothing to run, so
    // switching the hotkey off is enough to remove it.
    EXPECT_FALSE(error->isVisibleTo(view.get()));

    // Reopened, the stored words show quoted.
    typeInto(command, "claude \"big one\" x");
    model->setSettingsTab(SettingsTab::general);
    settle();
    model->setSettingsTab(SettingsTab::agents);
    settle();
    // After a tab change the field is filled from the stored list and not from what was typed.
    // Each word gets its own single quotes, so the argument with a space can be told from two
    // arguments.
    EXPECT_EQ(find<QLineEdit>(settings().page(), "agentCommand")->text(), "'claude' 'big one' 'x'");
}

TEST_F(SettingsViewTest, AgentsTabFollowsAnOutsideEditOfTheCommandWhileShown) {
    openSettings("", SettingsTab::agents);
    auto* command = find<QLineEdit>(settings().page(), "agentCommand");
    auto* error = find<StatusLine>(settings().page(), "agentError");
    ASSERT_TRUE(error->isVisibleTo(view.get()));
    EXPECT_EQ(error->textLabel()->text(), "Set the agent command below.");
    EXPECT_EQ(command->text(), "");

    // Saved by an editor while the tab shows: the notice goes and the field shows the words.
    editByHand("agent_command = []", "agent_command = [\"aider\", \"--model\", \"big one\"]");
    EXPECT_FALSE(error->isVisibleTo(view.get()));
    // This change did not come from the field, so the field takes the stored words in their quoted
    // form. Text typed into the field itself is left as typed.
    EXPECT_EQ(command->text(), "'aider' '--model' 'big one'");

    // Emptied again by hand: the field empties and the notice comes back.
    writeConfig(std::string(ConfigFile::defaultText()));
    model->reloadFromDisk();
    settle();
    EXPECT_EQ(command->text(), "");
    EXPECT_TRUE(error->isVisibleTo(view.get()));
}

// Regression: the tab took the terminal as a free "Terminal app id". It offers the setup's
// picker, the same terminals found here, and stores the one picked by its id; a terminal set in
// config.toml by hand is offered and shown as picked.
TEST_F(SettingsViewTest, AgentsTabOffersTheSetupsTerminalPicker) {
    openSettings("", SettingsTab::agents);
    // Lists each item's label with the id behind it, so two pickers are equal only if they show
    // and store the same things in the same order.
    const auto offered = [](const QComboBox* picker) {
        std::vector<std::pair<std::string, std::string>> items;
        for (int i = 0; i < picker->count(); ++i) {
            items.emplace_back(picker->itemText(i).toStdString(), picker->itemData(i).toString().toStdString());
        }
        return items;
    };
    auto* picker = find<QComboBox>(settings().page(), "terminal");
    ASSERT_NE(picker, nullptr);
    for (QLabel* shown : settings().page()->findChildren<QLabel*>()) {
        EXPECT_FALSE(shown->text().contains("app id")) << shown->text().toStdString();
    }
    // The setup view runs on the same model, so both pickers draw on the same terminals. It is a
    // local and is destroyed before the fixture's model that it refers to.
    OnboardingView setup(*model, 4);
    setup.show();
    settle();
    auto* setupPicker = find<QComboBox>(setup.content(), "terminalPicker");
    ASSERT_NE(setupPicker, nullptr);
    EXPECT_EQ(offered(picker), offered(setupPicker));
    EXPECT_EQ(picker->currentData().toString(), setupPicker->currentData().toString());

    const int xterm = picker->findData("xterm");
    // findData() gives -1 when no item has that id, so a negative index means that xterm was not
    // offered.
    ASSERT_GE(xterm, 0) << "xterm is installed for the tests";
    EXPECT_EQ(picker->itemText(xterm), "XTerm");
    picker->setCurrentIndex(xterm);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends the signal itself.
    emit picker->activated(xterm);
    settle();
    EXPECT_THAT(configText(), HasSubstr("terminal_bundle_id = \"xterm\""));
    EXPECT_EQ(picker->currentText(), "XTerm");

    editByHand("\"xterm\"", "\"io.example.MyTerm\"");
    // This id belongs to none of the offered terminals. It is added as an item of its own, with
    // the id as its label since no name is known for it.
    EXPECT_EQ(picker->currentData().toString(), "io.example.MyTerm");
    EXPECT_EQ(picker->currentText(), "io.example.MyTerm");
}

// Follows one folder through its states: spaces alone cannot be added, a trimmed path is stored
// once, and its status goes from "Missing" to "Not installed" when the folder appears.
TEST_F(SettingsViewTest, AgentsTabAddsTrimmedFoldersOnce) {
    openSettings("", SettingsTab::agents);
    auto* folder = find<QLineEdit>(settings().page(), "skillFolder");
    auto* add = find<QAbstractButton>(settings().page(), "addFolder");
    EXPECT_FALSE(add->isEnabled());
    typeInto(folder, "   ");
    EXPECT_FALSE(add->isEnabled());
    clearField(folder);
    typeInto(folder, "  ~/work/agents ");
    press(add);
    EXPECT_EQ(folder->text(), "");
    // The path is stored with its tilde, as typed, and not expanded to the home folder.
    EXPECT_THAT(configText(), HasSubstr("\"~/work/agents\""));
    auto* page = static_cast<AgentSettings*>(settings().page());
    const auto count = page->skillRows().size();
    ASSERT_GE(count, 1u);
    EXPECT_EQ(page->skillRows().back()->row().folder, "~/work/agents");
    EXPECT_EQ(find<QLabel>(page->skillRows().back(), "status")->text(), "Missing");

    const std::string before = configText();
    typeInto(folder, "~/work/agents");
    press(add);
    EXPECT_EQ(configText(), before);
    // Adding a folder already in the list changes neither the file nor the rows.
    EXPECT_EQ(page->skillRows().size(), count);

    // Made after the list was read: the tab reads the folders again when it shows.
    std::filesystem::create_directories(home + "/work/agents");
    model->setSettingsTab(SettingsTab::general);
    settle();
    model->setSettingsTab(SettingsTab::agents);
    settle();
    // The tab was left and opened again, so the page is fetched anew and the old pointer is not
    // used.
    page = static_cast<AgentSettings*>(settings().page());
    EXPECT_EQ(find<QLabel>(page->skillRows().back(), "status")->text(), "Not installed");
    EXPECT_TRUE(find(page->skillRows().back(), "install")->isVisibleTo(view.get()));
}

// Wrapped labels are the ones whose height depends on their width, so a wrong height would show as
// a gap other than 12 below the text. The window opens with nothing saved because the second check
// needs the empty text to be showing.
TEST_F(SettingsViewTest, WrappedTextsLeaveTheTabsSpacingAndNoMore) {
    openSettings("", SettingsTab::hotkeys);
    QWidget* page = settings().page();
    EXPECT_EQ(gapBelowText(label(page, "Modifiers are"), find(page, "savedShortcuts")), 12);
    EXPECT_EQ(gapBelowText(find(page, "emptyText"), find(page, "addSet")), 12);
    EXPECT_EQ(gapBelowText(label(page, "These work any time."), find(page, "binding-focus_left")), 12);

    model->setSettingsTab(SettingsTab::general);
    settle();
    page = settings().page();
    EXPECT_EQ(gapBelowText(label(page, "When automatic checks"), find(page, "checkForUpdatesNow")), 12);
}

TEST_F(SettingsViewTest, CardsEndOnTheirHairlineAndTheHotkeysIconIsFullSize) {
    openSettings();
    expectCardEndsOnItsHairline(find(settings().page(), "shortcutCard"));
    model->setSettingsTab(SettingsTab::agents);
    settle();
    expectCardEndsOnItsHairline(find(settings().page(), "skillList"));

    // The Hotkeys tab's mark fills its 24-pixel tile as the other tabs' icons do. It is a
    // keyboard, wider than high (rows of keys), not the other desktop's Command sign.
    auto* tab = find("tab-hotkeys");
    const QImage image = tab->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor green = qcolor(look::themeColor(look::ThemeColor::green, look::Appearance::light));
    // The bounds start inside out. If no pixel matches, the ink width and height come out as zero
    // or less, and the minimum checks below fail.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    const int tileLeft = (tab->width() - 24) / 2;
    // Scans a square of 20 by 20 pixels, two in from the left and right edges of the centred
    // 24-pixel tile, so the tile's own border is not counted as ink.
    for (int y = 6; y < 26; ++y) {
        for (int x = tileLeft + 2; x < tileLeft + 22; ++x) {
            // The tolerance of 40 also accepts pixels that are close to the green without matching
            // it exactly.
            if (!colorNear(image, x, y, green, 40)) continue;
            top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        }
    }
    const int inkWidth = right - left + 1, inkHeight = bottom - top + 1;
    EXPECT_GE(inkHeight, 9) << "mark " << inkWidth << "x" << inkHeight;
    EXPECT_GE(inkWidth, 15) << "mark " << inkWidth << "x" << inkHeight;
    // The height may be at most three quarters of the width, kept in whole numbers. At a width of
    // 15 a height of 11 passes (44 against 45) and 12 does not (48).
    EXPECT_LE(inkHeight * 4, inkWidth * 3) << "mark " << inkWidth << "x" << inkHeight;
}

TEST_F(SettingsViewTest, GeneralSwitchesWriteTheirKeysAndTheVersionShows) {
    openSettings("", SettingsTab::general);
    // Without a feed the update switch is off and cannot be turned on.
    auto* updates = find<kit::Switch>(settings().page(), "checkForUpdates");
    EXPECT_FALSE(updates->isChecked());
    EXPECT_FALSE(updates->isEnabled());
    model->setUpdateFeed("https://updates.example.com/feed.json");
    model->setBanner("");  // any change of the published state redraws the tab
    settle();
    // Nothing was written to the file for this. The setting is on by default, and the switch only
    // showed it as off while there was no feed; that is why the press below stores false.
    EXPECT_TRUE(updates->isChecked());
    EXPECT_TRUE(updates->isEnabled());
    press(find<kit::Switch>(settings().page(), "launchAtLogin"));
    EXPECT_THAT(configText(), HasSubstr("launch_at_login = true"));
    press(find<kit::Switch>(settings().page(), "checkForUpdates"));
    EXPECT_THAT(configText(), HasSubstr("check_for_updates = false"));
    press(find<kit::Switch>(settings().page(), "hideOnRepeat"));
    EXPECT_THAT(configText(), HasSubstr("hide_on_repeat = true"));
    EXPECT_EQ(find<QLabel>(settings().page(), "version")->text().toStdString(), std::string(QuillbayVersion::current));
}

// The prompt about the agent command shows as a banner on the Apps tab but not on the Agents tab,
// which has its own notice for it. The success message afterwards shows that the banner on that
// tab still works for other messages.
TEST_F(SettingsViewTest, BannerBlocksShowTheToneAndTheAgentsTabHidesTheAgentPrompt) {
    openSettings();
    model->setBanner("Set an agent command in Settings.");
    settle();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::err);
    model->setSettingsTab(SettingsTab::agents);
    settle();
    EXPECT_EQ(banner(), nullptr);
    model->showSuccess("Done.");
    settle();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->kind(), StatusLine::Kind::ok);
    EXPECT_EQ(banner()->textLabel()->text(), "Done.");
}

// Regression: the line at the foot of one tab showed on every other tab. A message written in
// Settings stays on the tab it answered; one that is nobody's (the file that does not read)
// shows on every tab.
TEST_F(SettingsViewTest, AMessageShowsAtTheFootOfTheTabItAnswers) {
    // openSettings() is not used here, because show("settings") has to come between the launch and
    // the building of the view.
    writeConfig(std::string(ConfigFile::defaultText()) + apps);
    launch();
    model->show("settings");  // the settings window has the keyboard: its messages are its own
    model->setSettingsTab(SettingsTab::hotkeys);
    open(new SettingsView(*model));
    auto* page = static_cast<HotkeySettings*>(settings().page());
    HotkeyDraft* arrange = page->general(SettingsRules::GeneralChord::arrangeLayer);
    clearField(arrange->field());
    typeInto(arrange->field(), "ctrl+nothing");
    pressReturn(arrange->field());
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->textLabel()->text(), "Could not read hotkey ctrl+nothing.");
    // Each tab but the one that was answered. The message is hidden on them and not dropped, since
    // it is there again when the Hotkeys tab comes back.
    for (SettingsTab other : {SettingsTab::apps, SettingsTab::tiling, SettingsTab::agents, SettingsTab::general}) {
        model->setSettingsTab(other);
        settle();
        EXPECT_EQ(banner(), nullptr) << static_cast<int>(other);
    }
    model->setSettingsTab(SettingsTab::hotkeys);
    settle();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->textLabel()->text(), "Could not read hotkey ctrl+nothing.");

    // Takes the place of the chord's message and belongs to no tab, so the loop expects it on all
    // of them, the Hotkeys tab included.
    model->setBanner("config.toml does not read.", [] { return true; });
    for (SettingsTab tab : allSettingsTabs) {
        model->setSettingsTab(tab);
        settle();
        ASSERT_NE(banner(), nullptr) << static_cast<int>(tab);
        EXPECT_EQ(banner()->textLabel()->text(), "config.toml does not read.");
    }
}

}  // namespace
}  // namespace qb::ui::test
