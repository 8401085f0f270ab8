// The app's windows speak of this desktop: no text of any Settings tab, setup step or the
// new-web-app form names a part of the other one; the arrange layer has one name everywhere,
// the help included; and the labels of chords say what the chord does.
#include <gmock/gmock.h>

#include "WindowsFixture.h"
#include "core/cli/HelpText.h"
#include "ui/ShownTexts.h"
#include "ui/newapp/NewAppView.h"
#include "ui/settings/SettingsView.h"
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
