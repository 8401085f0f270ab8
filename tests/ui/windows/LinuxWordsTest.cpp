// The app's windows speak of this desktop: no text of any Settings tab, setup step or the
// new-web-app form names a part of the other one; the arrange layer has one name everywhere,
// the help included; and the labels of chords say what the chord does.
#include <gmock/gmock.h>

#include "WindowsFixture.h"
#include "core/cli/HelpText.h"
#include "ui/ShownTexts.h"
#include "ui/newapp/NewAppView.h"
#include "ui/settings/SettingsView.h"
#include "ui/kit/TextField.h"
#include "ui/settings/HotkeyDraft.h"
#include "ui/settings/HotkeySettings.h"
#include "ui/settings/SavedShortcutList.h"
#include "ui/setup/OnboardingView.h"

namespace qb::ui::test {
namespace {

using LinuxWordsTest = WindowsFixture;

// Every text of every Settings tab, setup step and the new-web-app form, each window shown
// with `open` first.
std::vector<std::string> allWindowTexts(AppModel& model, const std::function<void(QWidget*)>& open) {
    std::vector<std::string> texts;
    const auto collect = [&](QWidget* widget) {
        open(widget);
        const std::vector<std::string> shown = shownTexts(widget);
        texts.insert(texts.end(), shown.begin(), shown.end());
    };
    for (SettingsTab tab : {SettingsTab::apps, SettingsTab::hotkeys, SettingsTab::tiling, SettingsTab::agents,
                            SettingsTab::general}) {
        model.setSettingsTab(tab);
        collect(new SettingsView(model));
    }
    for (std::int64_t step = 0; step < 6; ++step) collect(new OnboardingView(model, step));
    collect(new NewAppView(model));
    return texts;
}

TEST_F(LinuxWordsTest, NoWindowNamesTheOtherDesktop) {
    writeConfig(std::string(ConfigFile::defaultText()) +
                "\n[apps.mail]\nurl = \"https://mail.example.com\"\nname = \"Mail\"\n"
                "bundle_id = \"app.quillbay.web.mail\"\nhotkey = \"ctrl+opt+m\"\n");
    launch();
    const std::vector<std::string> texts = allWindowTexts(*model, [this](QWidget* w) { open(w); });
    EXPECT_GT(texts.size(), 100u);  // every window was read
    EXPECT_THAT(otherDesktopWords(texts), ::testing::IsEmpty());
}

// The texts of every text field of the windows, and their placeholders.
std::vector<std::string> fieldTexts(const QWidget* root) {
    std::vector<std::string> out;
    for (const QLineEdit* field : root->findChildren<QLineEdit*>()) {
        if (!field->text().isEmpty()) out.push_back(field->text().toStdString());
        if (!field->placeholderText().isEmpty()) out.push_back(field->placeholderText().toStdString());
    }
    return out;
}

// Regression: the chord fields and the placeholders showed config.toml's tokens
// (ctrl+opt+cmd+space, opt+cmd+m), which no key of a PC keyboard is called.
TEST_F(LinuxWordsTest, ChordFieldsShowTheKeysWordsAndTakeThemWhileTheFileKeepsItsTokens) {
    writeConfig(std::string(ConfigFile::defaultText()) +
                "\n[apps.mail]\nurl = \"https://mail.example.com\"\nname = \"Mail\"\n"
                "bundle_id = \"app.quillbay.web.mail\"\nhotkey = \"ctrl+opt+m\"\n"
                "\n[hotkeys]\n\"opt+cmd+t\" = { bundle = \"org.example.Term\" }\n");
    launch();
    std::vector<std::string> fields;
    for (SettingsTab tab : {SettingsTab::apps, SettingsTab::hotkeys}) {
        model->setSettingsTab(tab);
        open(new SettingsView(*model));
        for (const std::string& text : fieldTexts(view.get())) fields.push_back(text);
    }
    open(new NewAppView(*model));
    for (const std::string& text : fieldTexts(view.get())) fields.push_back(text);
    std::vector<std::string> tokens;
    for (const std::string& text : fields) {
        const std::string words = "+" + text + "+";
        if (words.find("+opt+") != std::string::npos || words.find("+cmd+") != std::string::npos) tokens.push_back(text);
    }
    EXPECT_THAT(tokens, ::testing::IsEmpty());
    for (const char* shown : {"ctrl+alt+super+space", "ctrl+alt+super+n", "ctrl+alt+super+p", "ctrl+alt+super+left",
                              "ctrl+alt+shift+super+left", "ctrl+alt+m", "alt+super+t"}) {
        EXPECT_THAT(fields, ::testing::Contains(shown));
    }
    // The placeholders suggest chords of the app's own modifiers, those of its defaults.
    for (const char* shown : {"ctrl+alt+super+e", "ctrl+alt+super+m", "ctrl+alt+super+x"}) {
        EXPECT_THAT(fields, ::testing::Contains(shown));
    }

    // Cleared, a field shows the stored chord in the same words; typed in them, the chord is
    // stored in the file's tokens and the field goes on showing the words.
    model->setSettingsTab(SettingsTab::hotkeys);
    open(new SettingsView(*model));
    auto* page = view->findChild<HotkeySettings*>();
    ASSERT_NE(page, nullptr);
    HotkeyDraft* fill = page->binding("fill");
    clearField(fill->field());
    EXPECT_EQ(fill->field()->placeholderText().toStdString(), "ctrl+alt+super+f");
    typeInto(fill->field(), "ctrl+alt+super+b");
    pressReturn(fill->field());
    EXPECT_THAT(configText(), ::testing::HasSubstr("fill = \"ctrl+opt+cmd+b\"\n"));
    EXPECT_EQ(fill->field()->text().toStdString(), "ctrl+alt+super+b");
    EXPECT_EQ(fill->field()->placeholderText().toStdString(), "ctrl+alt+super+b");
    // A refused chord puts the one in force back, in the same words.
    HotkeyDraft* left = page->binding("focus_left");
    clearField(left->field());
    typeInto(left->field(), "ctrl+alt+super+b");
    pressReturn(left->field());
    EXPECT_EQ(left->field()->text().toStdString(), "ctrl+alt+super+left");
    EXPECT_THAT(configText(), ::testing::HasSubstr("focus_left = \"ctrl+opt+cmd+left\"\n"));
}

// Regressions: the help called the arrange layer "the cheat sheet", the Hotkeys tab "the tile
// panel"; the welcome card labelled the new-web-app chord "Find it.".
TEST_F(LinuxWordsTest, TheArrangeLayerHasOneNameAndChordLabelsSayWhatTheChordDoes) {
    launch();
    std::vector<std::string> texts = allWindowTexts(*model, [this](QWidget* w) { open(w); });
    texts.push_back(HelpText::render(model->config().general));
    for (const std::string& text : texts) {
        for (const char* other : {"cheat sheet", "tile panel"}) {
            EXPECT_EQ(text.find(other), std::string::npos) << text;
        }
    }
    view.reset();
    open(new OnboardingView(*model, 0));
    const auto caption = [this](const char* hint) {
        auto* label = find(hint)->findChild<QLabel*>("caption");
        return label ? label->text().toStdString() : std::string();
    };
    EXPECT_EQ(caption("hintNewApp"), "Make a web app");
    EXPECT_EQ(caption("hintArrange"), "Enter arrange layer");
    EXPECT_EQ(caption("hintAgent"), "Open your agent");
}

}  // namespace
}  // namespace qb::ui::test
