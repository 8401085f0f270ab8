// The built tool where HOME and the XDG variables are not what they seem: a relative HOME is
// refused, web apps never land in a folder another user made, and a home others may write to
// stops every command with a sentence that names the folder and why.
#include <sys/stat.h>

#include "CliFixture.h"
#include "support/OtherUser.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class HomeFoldersTest : public CliTest {
protected:
    std::vector<std::string> environmentWith(const std::vector<std::string>& entries) const {
        std::vector<std::string> list = environment();
        for (const std::string& entry : entries) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(list, [&](const std::string& old) { return old.starts_with(name); });
            list.push_back(entry);
        }
        return list;
    }
    ToolResult runWith(const std::vector<std::string>& entries, const std::vector<std::string>& arguments,
                       const std::string& program = QB_CLI_PROGRAM) const {
        ToolOptions options = this->options();
        options.environment = environmentWith(entries);
        return runTool(program, arguments, options);
    }
};

TEST_F(HomeFoldersTest, ARelativeHomeIsRefusedAndNothingIsMadeWhereTheToolRuns) {
    const std::vector<std::vector<std::string>> commands = {
        {"hotkey", "set", "ctrl+opt+cmd+f1", "com.example.Seed"},
        {"config", "show"},
        {"--config", path("elsewhere.toml"), "hotkey", "set", "ctrl+opt+cmd+f1", "com.example.Seed"},
    };
    for (const auto& command : commands) {
        EXPECT_EQ(runWith({"HOME=relative/home"}, command), failed(2, "HOME must be an absolute path.\n"))
            << command.front();
    }
    EXPECT_EQ(runWith({"HOME=relative/home"}, {"version"}).exitCode, 0);
    EXPECT_EQ(runWith({"HOME=relative/home"}, {"help"}).exitCode, 0);
    EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(HomeFoldersTest, AHomeOthersMayWriteToStopsEveryCommandWithoutWriting) {
    ::chmod(home().c_str(), 0777);
    const std::string refusal = "Quillbay will not use " + home() + "/.local/share/quillbay: it lies in " + home() +
                                ", which other users may write to. Set XDG_DATA_HOME to a folder of your own.\n";
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+cmd+f1", "com.example.Seed"}), failed(2, refusal));
    EXPECT_EQ(run({"app", "list"}), failed(2, refusal));
    EXPECT_TRUE(fs::is_empty(home()));
    // Data and config folders of the user's own, outside that home, serve instead.
    char pattern[] = "/tmp/qb-own-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string own = pattern;
    const ToolResult set = runWith({"XDG_DATA_HOME=" + own + "/data", "XDG_CONFIG_HOME=" + own + "/conf"},
                                   {"hotkey", "set", "ctrl+opt+cmd+f1", "com.example.Seed"});
    EXPECT_EQ(set.exitCode, 0) << set.stderr;
    EXPECT_TRUE(exists(own + "/conf/quillbay/config.toml"));
    EXPECT_TRUE(fs::is_empty(home()));
    std::error_code ignored;
    fs::remove_all(own, ignored);
}

TEST_F(HomeFoldersTest, WebAppsNeverLandInAFolderAnotherUserMadeFirst) {
    std::string why;
    const OtherUser* other = OtherUser::get(why);
    if (!other) GTEST_SKIP() << why;
    // As shipped: the tool with a stand-in web host beside it.
    const std::string macos = path("Quillbay.app/Contents/MacOS");
    fs::create_directories(macos);
    const std::string tool = macos + "/quillbay-cli";
    fs::copy_file(QB_CLI_PROGRAM, tool);
    writeFile(macos + "/QuillbayWebHost", "#!/bin/sh\n");
    fs::permissions(macos + "/QuillbayWebHost", fs::perms(0755));

    // A data folder everyone may write to, where the other user made quillbay/ and apps/ first.
    char pattern[] = "/tmp/qb-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string shared = pattern;
    ::chmod(shared.c_str(), 01777);
    fs::create_directories(shared + "/quillbay/apps");
    other->own(shared + "/quillbay/apps", 0777);
    other->own(shared + "/quillbay", 0777);

    const ToolResult added = runWith({"XDG_DATA_HOME=" + shared}, {"app", "add", "https://mail.example.com", "--name", "Mail"}, tool);
    EXPECT_EQ(added.exitCode, 0) << added.stderr;
    EXPECT_TRUE(exists(home() + "/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost"));
    EXPECT_TRUE(exists(home() + "/.local/share/applications/app.quillbay.web.mail.desktop"));
    EXPECT_TRUE(fs::is_empty(shared + "/quillbay/apps"));
    EXPECT_FALSE(exists(shared + "/applications"));
    // The tool and the app agree on the place: the app is listed where it was made.
    EXPECT_EQ(runWith({"XDG_DATA_HOME=" + shared}, {"app", "list"}, tool).exitCode, 0);

    std::error_code ignored;
    fs::remove_all(shared, ignored);
}

}  // namespace
}  // namespace qb::test
