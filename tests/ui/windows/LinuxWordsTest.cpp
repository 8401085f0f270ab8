// The app's windows speak of this desktop: no text of any Settings tab, setup step or the
// new-web-app form names a part of the other one.
#include <gmock/gmock.h>

#include "WindowsFixture.h"
#include "ui/ShownTexts.h"
#include "ui/newapp/NewAppView.h"
#include "ui/settings/SettingsView.h"
#include "ui/setup/OnboardingView.h"

namespace qb::ui::test {
namespace {

using LinuxWordsTest = WindowsFixture;

TEST_F(LinuxWordsTest, NoWindowNamesTheOtherDesktop) {
    writeConfig(std::string(ConfigFile::defaultText()) +
                "\n[apps.mail]\nurl = \"https://mail.example.com\"\nname = \"Mail\"\n"
                "bundle_id = \"app.quillbay.web.mail\"\nhotkey = \"ctrl+opt+m\"\n");
    launch();
    std::vector<std::string> texts;
    const auto collect = [&](QWidget* widget) {
        open(widget);
        const std::vector<std::string> shown = shownTexts(view.get());
        texts.insert(texts.end(), shown.begin(), shown.end());
    };
    for (SettingsTab tab : {SettingsTab::apps, SettingsTab::hotkeys, SettingsTab::tiling, SettingsTab::agents,
                            SettingsTab::general}) {
        model->setSettingsTab(tab);
        collect(new SettingsView(*model));
    }
    for (std::int64_t step = 0; step < 6; ++step) collect(new OnboardingView(*model, step));
    collect(new NewAppView(*model));

    EXPECT_GT(texts.size(), 100u);  // every window was read
    EXPECT_THAT(otherDesktopWords(texts), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qb::ui::test
