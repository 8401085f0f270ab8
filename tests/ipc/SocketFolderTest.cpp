// The control socket's folder: private however it is found, under any umask.
#include "ipc/SocketFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "IPCTestSupport.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(SocketFolderTest, MakesOrNarrowsTheFolderTo0700UnderUmaskZero) {
    test::TempFolder temp;
    fs::create_directories(temp / "wide");
    fs::permissions(temp / "wide", fs::perms(0755));
    fs::create_directories(temp / "narrow");
    fs::permissions(temp / "narrow", fs::perms(0500));
    const struct {
        std::string folder;
        mode_t mode;
    } cases[] = {
        {temp / "new/run/quillbay", 0700},  // made, with the folders above it
        {temp / "wide", 0700},             // left 0755 by an older version
        {temp / "narrow", 0500},           // never widened
    };
    const mode_t previous = ::umask(0);
    for (const auto& c : cases) SocketFolder::make(c.folder);
    ::umask(previous);
    for (const auto& c : cases) EXPECT_EQ(test::modeOf(c.folder), c.mode) << c.folder;
    EXPECT_EQ(test::modeOf(temp / "new"), 0777u);  // folders above are the user's business
}

TEST(SocketFolderTest, AFileInThePlaceOfTheFolderIsAnError) {
    test::TempFolder temp;
    std::ofstream(temp / "run") << "x";
    try {
        SocketFolder::make(temp / "run");
        ADD_FAILURE();
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::not_a_directory);
        EXPECT_EQ(error.path1(), temp / "run");
    }
    EXPECT_EQ(SocketFolder::of("/run/user/1000/quillbay/quillbay.sock"), "/run/user/1000/quillbay");
}

}  // namespace
}  // namespace qb
