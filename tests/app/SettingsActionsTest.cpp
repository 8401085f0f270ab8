// The settings actions: hotkeys of web apps and apps, web-app edits and renames, skill files
// and the banner each leaves behind.
#include <gmock/gmock.h>

#include "AppModelFixture.h"
#include "cli/FullDisk.h"
#include "core/paths/QuillbayPaths.h"
#include "core/config/ConfigFile.h"
#include "core/paths/RegularFile.h"
#include "core/skill/BundledResources.h"
#include "core/skill/SkillPaths.h"

namespace qb::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Starts from the default configuration with two web apps and one app hotkey added. Mail has no
// hotkey, while Mailbox holds ctrl+opt+b. The slugs mail and mailbox share a beginning, so an edit
// that matched sections by prefix would change the wrong one.
class SettingsActionsTest : public AppModelFixture {
protected:
    void SetUp() override {
        writeConfig(std::string(ConfigFile::defaultText()) +
                    "\n[apps.mail]\nname = \"Mail\"\nurl = \"https://mail.example.com/\"\n"
                    "bundle_id = \"app.quillbay.web.mail\"\n"
                    "\n[apps.mailbox]\nname = \"Mailbox\"\nurl = \"https://box.example.com/\"\n"
                    "bundle_id = \"app.quillbay.web.mailbox\"\nhotkey = \"ctrl+opt+b\"\n"
                    "\n[hotkeys]\n\"ctrl+opt+t\" = \"com.example.terminal\"\n");
        // The file is written before the launch, so the model has these records from the start.
        launch();
    }
    // Returns a reference into the model's configuration, which should not be kept across an
    // action that changes it; the tests read it within one expression. An unknown slug throws,
    // which one test uses to prove that no record was added.
    const WebAppRecord& app(std::string_view slug) {
        for (const auto& record : model->config().apps) {
            if (record.slug == slug) return record;
        }
        throw std::out_of_range("no app");
    }
};

TEST_F(SettingsActionsTest, WebAppHotkeyIsSetByCommandAndClearedInPlace) {
    // The spaces around the chord are dropped before it is stored. The file keeps the word opt,
    // while the banner writes Alt and uses the app's name instead of its slug.
    model->setAppHotkey("mail", "  ctrl+opt+m ");
    EXPECT_EQ(app("mail").spec.hotkey, "ctrl+opt+m");
    EXPECT_EQ(app("mailbox").spec.hotkey, "ctrl+opt+b");
    EXPECT_EQ(model->banner(), "Ctrl+Alt+M → Mail");
    EXPECT_TRUE(model->bannerIsSuccess());

    // A chord of nothing but spaces clears the hotkey. The record then holds no value at all, not
    // an empty string, and the chord disappears from the file.
    model->setAppHotkey("mailbox", "   ");
    EXPECT_FALSE(app("mailbox").spec.hotkey.has_value());
    EXPECT_EQ(model->banner(), "Ctrl+Alt+M → Mail");  // untouched
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+b")));

    model->setAppHotkey("nobody", "ctrl+opt+z");  // vanished row: nothing
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+z")));
}

TEST_F(SettingsActionsTest, ReplacingAnAppHotkeyKeepsTheOldOneWhenTheNewIsRefused) {
    // Refused: the chord belongs to another web app's hotkey.
    model->replaceNativeHotkey("ctrl+opt+t", "ctrl+opt+b", "com.example.terminal");
    EXPECT_FALSE(model->bannerIsSuccess());
    // The old line still has its first form, a plain string, so it was not removed and written
    // again while the new chord was being refused.
    EXPECT_THAT(configText(), HasSubstr("\"ctrl+opt+t\" = \"com.example.terminal\""));

    // Only the target changes: replaced in place.
    model->replaceNativeHotkey("ctrl+opt+t", "ctrl+opt+t", "com.example.editor");
    EXPECT_EQ(model->banner(), "Ctrl+Alt+T → com.example.editor");
    // The entry is now written as a table with a bundle key, although the fixture gave it as a
    // plain string. The old line has to be replaced and not added to, since TOML forbids the same
    // key twice in one table.
    EXPECT_THAT(configText(), HasSubstr("\"ctrl+opt+t\" = { bundle = \"com.example.editor\" }"));
    EXPECT_THAT(configText(), Not(HasSubstr("com.example.terminal")));

    // A new chord: set first, then the old one goes.
    model->replaceNativeHotkey("ctrl+opt+t", " ctrl+opt+y ", "com.example.editor");
    EXPECT_EQ(model->banner(), "Ctrl+Alt+Y → com.example.editor");
    EXPECT_TRUE(model->bannerIsSuccess());
    // The new chord arrived with spaces around it and was stored without them. Once it is set, the
    // old chord no longer appears anywhere in the file.
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+t")));

    // A target of only spaces counts as empty, so this is refused although both chords are valid.
    model->replaceNativeHotkey("ctrl+opt+y", "ctrl+opt+u", "  ");
    EXPECT_EQ(model->banner(), "A hotkey needs a chord and an app.");
}

TEST_F(SettingsActionsTest, SavingAWebAppValidatesThenRenamesItsBundle) {
    struct Case {
        std::string name, url, tile, hotkey, banner;
    };
    // Each row breaks one rule and keeps the other fields valid, so the banner shows which check
    // refused it. The last row shows that names are compared without regard to case: mailbox
    // collides with Mailbox.
    const Case refused[] = {
        {"  ", "https://mail.example.com/", "", "", "The app needs a name."},
        {"Post", "https://mail.example.com/", "sideways", "", "Unknown tile sideways."},
        {"Post", "https://mail.example.com/", "", "ctrl+banana+m", "Could not read hotkey ctrl+banana+m."},
        {"mailbox", "https://mail.example.com/", "", "", "Another web app is already named Mailbox."},
    };
    const std::string before = configText();
    for (const auto& c : refused) {
        model->saveWebApp("mail", c.name, c.url, c.tile, c.hotkey);
        EXPECT_EQ(model->banner(), c.banner);
    }
    // Compared after all four refusals: validation comes before the write, so the text is the same
    // to the byte.
    EXPECT_EQ(configText(), before);

    const std::string apps = home + "/.local/share/quillbay/apps";
    // The bundle is only a bare folder without an Info.plist. That is enough for the rename to
    // move it.
    std::filesystem::create_directories(apps + "/Mail.app/Contents");
    // The name is trimmed, and the address is stored as typed, without a slash added at its end.
    model->saveWebApp("mail", " Post ", "https://post.example.com", "left-half", "");
    EXPECT_EQ(app("mail").spec.name, "Post");
    EXPECT_EQ(app("mail").spec.url, "https://post.example.com");
    EXPECT_EQ(app("mail").spec.tile, "left-half");
    EXPECT_TRUE(std::filesystem::exists(apps + "/Post.app"));
    EXPECT_FALSE(std::filesystem::exists(apps + "/Mail.app"));

    // A tile is stored by its full name, as "app add" stores it, however it was typed.
    model->setBanner("");
    // The words are trimmed, put in lower case and widened to the full name: " Right " becomes
    // right-half, LEFT-HALF becomes left-half and top becomes top-half.
    for (const std::string typed : {" Right ", "LEFT-HALF", "top"}) {
        SCOPED_TRACE(typed);
        model->saveWebApp("mail", "Post", "https://post.example.com", typed, "");
        EXPECT_EQ(model->banner(), "");
        const std::string want = typed == " Right " ? "right-half" : typed == "top" ? "top-half" : "left-half";
        EXPECT_EQ(app("mail").spec.tile, want);
        // The file is checked as well as the model, because a short name could be right in memory
        // and still be written as it was typed.
        EXPECT_THAT(configText(), HasSubstr("tile = \"" + want + "\"\n"));
    }
}

TEST_F(SettingsActionsTest, RenameOntoAnotherAppsBundleIsRefused) {
    const std::string apps = home + "/.local/share/quillbay/apps";
    std::filesystem::create_directories(apps + "/Mail.app/Contents");
    std::filesystem::create_directories(apps + "/Post.app/Contents");
    // The identifier in this Info.plist differs from Mail's app.quillbay.web.mail, and that is
    // what marks Post.app as another app's bundle. No configured app is called Post, so the check
    // for duplicate names does not catch this case.
    std::ofstream(apps + "/Post.app/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>app.quillbay.web.post</string></dict></plist>";
    const std::string before = configText();
    model->saveWebApp("mail", "Post", "https://mail.example.com/", "", "");
    EXPECT_EQ(model->banner(), "The bundle " + apps + "/Post.app already belongs to app.quillbay.web.post.");
    // The refusal comes before both effects of a rename: the configuration is unchanged and
    // Mail.app is still in its place.
    EXPECT_EQ(configText(), before);
    EXPECT_TRUE(std::filesystem::exists(apps + "/Mail.app"));
}

TEST_F(SettingsActionsTest, AWebAppWhoseRecordCannotBeSavedLeavesNoBundleEntryOrIconBehind) {
    // With a web host to copy, so bundles get their desktop entry and icon.
    const std::string host = home + "/QuillbayWebHost";
    std::ofstream(host) << "host";
    // Destroys the old model first. Assigning the new one directly would build it while the old
    // one was still alive on the same ports and home folder.
    model.reset();
    AppModel::Options options{UserFolders(home), false};
    options.controlSocket = false;
    options.hostBinary = host;
    model = std::make_unique<AppModel>(ports, options);
    desktop.runUntilIdle();
    // Chat is added while the configuration can still be written, so that there is a saved app
    // with a complete bundle for the rename below.
    ASSERT_EQ(model->handleRPC({"app", "add", "https://chat.example.com", "--name", "Chat"}).exitCode, 0);

    const std::string apps = QuillbayPaths::appsDirectory(UserFolders(home));
    const std::string entries = home + "/.local/share/applications/";
    const std::string before = configText();
    // From here on the configuration cannot be saved, while its text stays available for
    // comparison. The folders for bundles, desktop entries and icons are still writable, so
    // anything made for Post and not taken back would be found there.
    FullDisk disk;
    if (!disk.mount(QuillbayPaths::configDirectory(UserFolders(home)), {{"config.toml", before}, {".config.toml.lock", ""}})) {
        // Nothing can be mounted here: the folder becomes a plain file, and no write below it works.
        std::filesystem::remove_all(QuillbayPaths::configDirectory(UserFolders(home)));
        std::ofstream(QuillbayPaths::configDirectory(UserFolders(home))) << "x";
    }
    const RPCResponse add = model->handleRPC({"app", "add", "https://post.example.com", "--name", "Post"});
    EXPECT_EQ(add.exitCode, 2);
    EXPECT_EQ(add.message, "Could not write " + configPath() + ".");
    EXPECT_FALSE(std::filesystem::exists(apps + "/Post.app"));
    EXPECT_FALSE(std::filesystem::exists(entries + "app.quillbay.web.post.desktop"));
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/quillbay/icons/app.quillbay.web.post.png"));
    // The record is missing from the model too, so the list in memory does not show an app that
    // the file lacks.
    EXPECT_THROW(app("post"), std::out_of_range);

    // A rename that cannot be saved leaves the bundle and its entry under the old name.
    model->saveWebApp("chat", "Talk", "https://chat.example.com/", "", "");
    EXPECT_EQ(model->banner(), "Could not write " + configPath() + ".");
    // The name in memory goes back with the rest, or the model would look for a Talk.app that does
    // not exist.
    EXPECT_EQ(app("chat").spec.name, "Chat");
    EXPECT_TRUE(std::filesystem::exists(apps + "/Chat.app/Contents/MacOS/QuillbayWebHost"));
    EXPECT_FALSE(std::filesystem::exists(apps + "/Talk.app"));
    std::ifstream entry(entries + "app.quillbay.web.chat.desktop");
    // The newlines on both sides make this match a whole line, so a name that merely begins with
    // Chat would not pass.
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(entry), {}), HasSubstr("\nName=Chat\n"));
}

TEST_F(SettingsActionsTest, RemovalsClearTheBannerWithoutSuccess) {
    // Stands for the message of an earlier action. A removal that succeeds empties it and puts
    // nothing in its place.
    model->setBanner("old");
    model->unsetHotkey("ctrl+opt+t");
    EXPECT_EQ(model->banner(), "");
    EXPECT_THAT(configText(), Not(HasSubstr("ctrl+opt+t")));
    model->setBanner("old");
    model->removeApp("mailbox");  // answered once its web app was asked to quit, on a worker
    // Runs the queued worker and main loop jobs. Before that the removal has not been answered, so
    // the checks below would come too early.
    desktop.runUntilIdle();
    EXPECT_EQ(model->banner(), "");
    EXPECT_EQ(model->config().apps.size(), 1u);
    // This chord was never set, so there is nothing to remove. Unlike a removal that works, this
    // leaves a message, with the chord in its display form.
    model->unsetHotkey("ctrl+opt+q");
    EXPECT_EQ(model->banner(), "No hotkey Ctrl+Alt+Q.");
}

TEST_F(SettingsActionsTest, SkillRowsFollowInstallsAndCustomFolders) {
    const std::string folder = home + "/agent";
    std::filesystem::create_directories(folder);
    model->addCustomSkillFolder(" " + folder + " ");
    ASSERT_FALSE(model->skills().empty());
    // Refers to a row inside the model's list, which an install or a refresh may rebuild. It is
    // read only before the first install; later checks ask for the list again.
    const SkillRow& row = model->skills().back();
    EXPECT_EQ(row.folder, folder);
    // Present says that the folder exists, while the status speaks of the skill file in it. A
    // folder without the file is therefore present and missing at once.
    EXPECT_TRUE(row.present);
    EXPECT_EQ(row.status, SkillInstallStatus::missing);

    model->installSkill(folder);
    EXPECT_EQ(model->banner(), "");
    EXPECT_EQ(model->skills().back().status, SkillInstallStatus::current);

    // One added character is enough: the installed text no longer equals the shipped one, so the
    // row becomes outdated.
    std::ofstream(SkillPaths::skillFile(folder), std::ios::app) << "x";
    model->refreshSkills();
    EXPECT_EQ(model->skills().back().status, SkillInstallStatus::outdated);
    model->installPresentSkills();
    EXPECT_EQ(model->skills().back().status, SkillInstallStatus::current);

    const std::string text = configText();
    model->addCustomSkillFolder(folder);  // already listed: no write
    // Adding the folder a second time leaves the text equal to the byte, so it is not listed
    // twice.
    EXPECT_EQ(configText(), text);
}

TEST_F(SettingsActionsTest, InstallAllSeesSkillFoldersMadeAfterTheLastLook) {
    const std::string later = home + "/later";
    model->addCustomSkillFolder(later);
    ASSERT_FALSE(model->skills().empty());
    // A folder that does not exist can still be listed; it is shown as not present.
    EXPECT_FALSE(model->skills().back().present);

    // Made by hand after the list was read: "Install all" installs there without a restart.
    std::filesystem::create_directories(later);
    model->installPresentSkills();
    EXPECT_EQ(model->banner(), "");
    // Compares the file with the shipped text itself, so the check does not rest on the status the
    // model reports.
    EXPECT_EQ(RegularFile::read(SkillPaths::skillFile(later)), BundledResources::skillText());
    const SkillRow& installed = model->skills().back();
    EXPECT_EQ(installed.folder, later);
    EXPECT_TRUE(installed.present);
    EXPECT_EQ(installed.status, SkillInstallStatus::current);
}

TEST_F(SettingsActionsTest, AgentSetupKeepsTheTerminalWhenNoneIsGiven) {
    // A terminal of only spaces counts as not given, so the one already configured stays while the
    // agent command is replaced. The words of the command remain separate and are not joined into
    // one string.
    model->applyAgentSetup({"claude", "--fast"}, "  ");
    EXPECT_EQ(model->config().general.agentCommand, (std::vector<std::string>{"claude", "--fast"}));
    EXPECT_EQ(model->config().general.terminalBundleIdentifier, "x-terminal-emulator");
    // A real value replaces the old terminal, without the spaces around it. The agent command is
    // replaced as a whole by each call.
    model->applyAgentSetup({"claude"}, " org.gnome.Terminal ");
    EXPECT_EQ(model->config().general.terminalBundleIdentifier, "org.gnome.Terminal");
    model->completeOnboarding();
    EXPECT_THAT(configText(), HasSubstr("onboarding_complete = true"));
}

}  // namespace
}  // namespace qb::test
