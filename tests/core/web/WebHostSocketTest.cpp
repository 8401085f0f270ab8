// Where a web host listens: beside its lock while the path fits a socket address, else under a
// short name in the user's private socket folder (the control socket's), never anywhere else.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/web/WebHostSocket.h"

namespace qb {
namespace {

UserFolders foldersOf(const std::string& home, const std::string& runtimeDir) {
    UserFolders folders(home);
    folders.runtimeDir = runtimeDir;
    return folders;
}

TEST(WebHostSocketTest, ThePrivateFolderIsTheControlSocketsFolder) {
    EXPECT_EQ(WebHostSocket::privateFolder(foldersOf("/home/ann", "/run/user/1000")), "/run/user/1000/quillbay");
    EXPECT_EQ(WebHostSocket::privateFolder(foldersOf("/home/ann", "")), "/home/ann/.local/share/quillbay");
    // Where the state folder's control socket would not fit: the config folder.
    const std::string home = "/home/" + std::string(70, 'a');
    EXPECT_EQ(WebHostSocket::privateFolder(foldersOf(home, "")), home + "/.config/quillbay");
}

TEST(WebHostSocketTest, ALongFoldersSocketTakesAShortNameInThePrivateFolder) {
    const std::string shortFolder = "/home/ann/.local/share/quillbay/web-data/1";
    const std::string longFolder = "/home/" + std::string(60, 'a') + "/.local/share/quillbay/web-data/x";
    const std::string fitting = std::string(89, 'p');   // the longest folder the control socket fits in
    const std::string tooLong = std::string(90, 'p');
    struct Case {
        std::string dataFolder;
        std::string privateFolder;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases = {
        {shortFolder, "/run/user/1000/quillbay", shortFolder + "/host.sock"},
        {std::string(96, 'd'), "", std::string(96, 'd') + "/host.sock"},  // 106 bytes: fits
        // The first 9 hexadecimal digits of the data folder's SHA-1.
        {longFolder, "/run/user/1000/quillbay", "/run/user/1000/quillbay/w-4b2d1f342.sock"},
        {std::string(97, 'd'), fitting, fitting + "/w-cc40148d4.sock"},
        {std::string(97, 'd'), tooLong, std::nullopt},
        {std::string(97, 'd'), "", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(WebHostSocket::path(test.dataFolder, test.privateFolder), test.path)
            << test.dataFolder << " in " << test.privateFolder;
    }
}

}  // namespace
}  // namespace qb
