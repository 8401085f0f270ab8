/*
 * Pins down where Quillbay keeps its files for a given UserFolders, which is built either from a
 * bare home or, through withVariables, from a home and a set of XDG variables. The QuillbayPaths
 * functions turn those base folders into full paths, compared here as exact text. The control
 * socket is the special case: its place also depends on whether the runtime folder is usable on
 * disk and on how many bytes the path takes.
 */
#include "core/paths/QuillbayPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ScratchFolders.h"

namespace qb {
namespace {

using Function = std::function<std::string(const UserFolders&)>;

using test::withVariables;

TEST(QuillbayPaths, DerivesEveryLocationFromTheHomeWithoutXdgVariables) {
    // Most functions fit the table directly, but resolvedSocketFile has a second parameter, the
    // limit. A default argument is not part of a function's type, so a lambda supplies the
    // one-argument form.
    const std::vector<std::pair<Function, std::string>> cases = {
        {QuillbayPaths::applicationSupport, "/home/ann/.local/share/quillbay"},
        {QuillbayPaths::appsDirectory, "/home/ann/.local/share/quillbay/apps"},
        {QuillbayPaths::webDataDirectory, "/home/ann/.local/share/quillbay/web-data"},
        {QuillbayPaths::iconsDirectory, "/home/ann/.local/share/quillbay/icons"},
        {QuillbayPaths::configDirectory, "/home/ann/.config/quillbay"},
        {QuillbayPaths::configFile, "/home/ann/.config/quillbay/config.toml"},
        {QuillbayPaths::autostartDirectory, "/home/ann/.config/autostart"},
        {QuillbayPaths::applicationsDirectory, "/home/ann/.local/share/applications"},
        {QuillbayPaths::socketFile, "/home/ann/.local/share/quillbay/quillbay.sock"},
        {QuillbayPaths::fallbackSocketFile, "/home/ann/.config/quillbay/quillbay.sock"},
        {QuillbayPaths::updateStampFile, "/home/ann/.local/share/quillbay/update-check.json"},
        {QuillbayPaths::accessibilityGrantFile, "/home/ann/.local/share/quillbay/accessibility-grant.txt"},
        {QuillbayPaths::commandFile, "/home/ann/.local/share/quillbay/agent.command"},
        {[](const UserFolders& folders) { return QuillbayPaths::resolvedSocketFile(folders); },
         "/home/ann/.local/share/quillbay/quillbay.sock"},
    };
    for (const auto& [function, expected] : cases) {
        EXPECT_EQ(function(UserFolders("/home/ann")), expected);
        EXPECT_EQ(function(withVariables("/home/ann", {})), expected);
        // Unusable variables are ignored: empty, relative.
        EXPECT_EQ(function(withVariables("/home/ann", {{"XDG_DATA_HOME", ""},
                                                       {"XDG_CONFIG_HOME", "relative/config"},
                                                       {"XDG_RUNTIME_DIR", "run/user/1000"}})),
                  expected);
        // Plain concatenation: a trailing slash stays and doubles.
        const std::string doubled = "/home/ann/" + expected.substr(std::string("/home/ann").size());
        // The substr drops the 9 bytes of "/home/ann" and keeps the slash after them, so the
        // config folder is expected as "/home/ann//.config/quillbay".
        EXPECT_EQ(function(UserFolders("/home/ann/")), doubled);
    }
    EXPECT_EQ(QuillbayPaths::preferredCLILinks(UserFolders("/home/ann")),
              (std::vector<std::string>{"/usr/local/bin/quillbay", "/home/ann/.local/bin/quillbay"}));
}

TEST(QuillbayPaths, FollowsTheXdgVariables) {
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array. The
    // folder is real because the runtime folder is examined on disk.
    char pattern[] = "/tmp/qb-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string runtime = pattern;
    const UserFolders folders = withVariables(
        "/home/ann", {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/conf"}, {"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(QuillbayPaths::applicationSupport(folders), "/data/quillbay");
    EXPECT_EQ(QuillbayPaths::appsDirectory(folders), "/data/quillbay/apps");
    EXPECT_EQ(QuillbayPaths::webDataDirectory(folders), "/data/quillbay/web-data");
    EXPECT_EQ(QuillbayPaths::applicationsDirectory(folders), "/data/applications");
    EXPECT_EQ(QuillbayPaths::configFile(folders), "/conf/quillbay/config.toml");
    EXPECT_EQ(QuillbayPaths::autostartDirectory(folders), "/conf/autostart");
    EXPECT_EQ(QuillbayPaths::commandFile(folders), "/data/quillbay/agent.command");
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(folders), runtime + "/quillbay/quillbay.sock");
    EXPECT_EQ(QuillbayPaths::fallbackSocketFile(folders), "/conf/quillbay/quillbay.sock");
    EXPECT_EQ(QuillbayPaths::preferredCLILinks(folders)[1], "/home/ann/.local/bin/quillbay");

    // A missing runtime folder is made, user-only, so both socket ends agree on it.
    const std::string made = runtime + "/made";
    // This must run before the stat below: working out the folders and the socket is what makes
    // the missing folder.
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(withVariables("/home/ann", {{"XDG_RUNTIME_DIR", made}})),
              made + "/quillbay/quillbay.sock");
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    // The mask also takes in the setuid, setgid and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A file, or a folder that cannot be made, is no runtime folder.
    const std::string file = runtime + "/file";
    ASSERT_EQ(::close(::creat(file.c_str(), 0600)), 0);
    // Only one missing level is made: "made" had an existing parent, while here "missing" is
    // absent too. Both cases drop back to the socket in the data folder.
    for (const std::string& unusable : {file, runtime + "/missing/parent"}) {
        EXPECT_EQ(QuillbayPaths::resolvedSocketFile(withVariables("/home/ann", {{"XDG_RUNTIME_DIR", unusable}})),
                  "/home/ann/.local/share/quillbay/quillbay.sock")
            << unusable;
    }
    std::filesystem::remove_all(runtime);
}

TEST(QuillbayPaths, ReadsOnlyAbsoluteDataDirs) {
    EXPECT_EQ(withVariables("/h", {}).dataDirs, (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    // Splitting at the colons gives rel, /opt/share, an empty entry and /usr/share. The relative
    // and the empty one are dropped and the rest keep their order.
    EXPECT_EQ(withVariables("/h", {{"XDG_DATA_DIRS", "rel:/opt/share::/usr/share"}}).dataDirs,
              (std::vector<std::string>{"/opt/share", "/usr/share"}));
    // With no absolute entry left, the default pair is used, as if the variable were unset.
    EXPECT_EQ(withVariables("/h", {{"XDG_DATA_DIRS", "rel"}}).dataDirs,
              (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
}

TEST(QuillbayPaths, SocketFallsBackPastTheByteLimit) {
    // The state folder's socket is 36 bytes longer than the home text.
    const std::string home67 = "/home/" + std::string(61, 'a');
    // A home of 67 bytes gives 67 + 36 = 103, which just fits; this extra byte makes 104.
    const std::string home68 = home67 + "b";
    // The limit counts bytes: the two-byte "é" reaches it sooner.
    std::string accented = "/x";
    while (accented.size() < 66) accented += "é";
    // "/x" and 32 two-byte letters make 66 bytes, and this x the 67th: as long as home67 in bytes,
    // but only 35 characters. Counting characters would wrongly accept the longer variant below.
    accented += "x";
    ASSERT_EQ(accented.size(), 67u);

    struct Case {
        std::string home;
        std::size_t limit;
        bool preferred;
    };
    // A path exactly as long as the limit is accepted: home68 fails at 103 and passes at 104. With
    // limit 0 the fallback is returned although it is longer too, so its own length does not
    // matter.
    const std::vector<Case> cases = {
        {home67, 103, true},
        {home68, 103, false},
        {accented, 103, true},
        {accented + "é", 103, false},
        {"/h", 0, false},
        {"", 0, false},
        {home68, 104, true},
    };
    for (const auto& [home, limit, preferred] : cases) {
        const UserFolders folders(home);
        const std::string resolved = QuillbayPaths::resolvedSocketFile(folders, limit);
        EXPECT_EQ(resolved,
                  preferred ? QuillbayPaths::socketFile(folders) : QuillbayPaths::fallbackSocketFile(folders))
            << home << " limit " << limit;
    }
    EXPECT_EQ(QuillbayPaths::socketFile(UserFolders(home67)).size(), 103u);
    // No limit is passed, so the default applies. The fallback's tail is 31 bytes, five fewer than
    // the state folder's, which gives 68 + 31 = 99.
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(UserFolders(home68)), home68 + "/.config/quillbay/quillbay.sock");
    EXPECT_EQ(QuillbayPaths::socketPathLimit, 103u);
}

}  // namespace
}  // namespace qb
