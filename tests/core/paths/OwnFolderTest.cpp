// Which folders may hold Quillbay's own files, on real folders: the cases with another user's
// folders, links and locks run with a second user made for the test (root only).
#include "core/paths/OwnFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "support/OtherUser.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// lstat() looks at the entry itself and does not follow a link. A missing entry gives 0, which
// cannot be mistaken for any mode expected below.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using OwnFolderTest = test::ScratchFolders;

// The set-up is a function, so the folders of a case are made only when its turn comes.
struct Case {
    std::string name;
    std::function<fs::path()> setUp;          // makes the folders, returns the one asked about
    std::function<std::string()> expected;    // the problem; empty when the folder may be used
};

// setUp() has to run first, as it makes what OwnFolder::problem looks at. No problem is turned
// into an empty string, which lets one comparison cover both outcomes, and the trace adds the
// case's name to a failure.
void check(const Case& test) {
    SCOPED_TRACE(test.name);
    const fs::path asked = test.setUp();
    const std::optional<std::string> problem = OwnFolder::problem(asked.string());
    EXPECT_EQ(problem.value_or(""), test.expected());
}

TEST_F(OwnFolderTest, FoldersOnlyThisUserCanWrite) {
    // The cases run in order below one root without cleaning up in between, so each uses folder
    // names of its own, such as wide and wide2.
    const std::vector<Case> cases = {
        {"missing in a folder of ours: left to be made later",
         [&] { return folder("safe", 0755) / "a/quillbay"; }, [] { return ""; }},
        {"ours, readable by others", [&] { return folder("plain/quillbay", 0755); }, [] { return ""; }},
        {"ours, others may write to it", [&] { return folder("open/quillbay", 0777); },
         [] { return "other users may write to it"; }},
        {"in a folder of ours others may write to",
         [&] {
             // The mode 0700 of quillbay does not help here: whoever may write to the folder above
             // can rename it away and put another in its place.
             folder("wide", 0777);
             return folder("wide/quillbay", 0700);
         },
         [&] { return "it lies in " + (root_ / "wide").string() + ", which other users may write to"; }},
        {"below a folder others may write to, deeper down",
         [&] {
             // quillbay is not made, and data above it is fine, so the answer has to come from two
             // levels up.
             folder("wide2", 0777);
             folder("wide2/data", 0700);
             return root_ / "wide2/data/quillbay";
         },
         [&] { return "it lies in " + (root_ / "wide2").string() + ", which other users may write to"; }},
        {"in our own group, which has nobody else in it",
         [&] {
             // Group write access passes here because the group is the process's own. The case
             // "ours, but its group has them in it" has the same mode 0770 and is refused.
             const fs::path path = folder("group/quillbay", 0770);
             EXPECT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
             return path;
         },
         [] { return ""; }},
        {"a link of ours to a folder of ours",
         [&] {
             folder("target/quillbay", 0700);
             fs::create_directory_symlink("target", root_ / "link");
             return root_ / "link/quillbay";
         },
         [] { return ""; }},
        {"a link of ours, relative and up, to a folder others may write to",
         [&] {
             // The link text counts from sub, so "../open2" is open2 right below the root. The
             // problem is worded for the folder asked about, although the open one is the link's
             // target.
             folder("sub", 0755);
             folder("open2", 0777);
             fs::create_directory_symlink("../open2", root_ / "sub/up");
             return root_ / "sub/up";
         },
         [] { return "other users may write to it"; }},
    };
    for (const Case& test : cases) check(test);
}

TEST_F(OwnFolderTest, BelowAStickyFolderOursIsMadePrivateFirst) {
    // In a sticky folder anybody may create entries, but only the owner of an entry, the folder's
    // owner or root may remove or rename it. Asking about a folder here can therefore change the
    // disk, as the next checks show.
    const fs::path sticky = folder("sticky", 01777);
    // Missing: made here, private, before anybody else could make it.
    EXPECT_EQ(OwnFolder::problem((sticky / "quillbay").string()), std::nullopt);
    EXPECT_EQ(modeOf(sticky / "quillbay"), 0700u);
    // A missing parent of ours is made private too; what lies below it is left to the caller.
    EXPECT_EQ(OwnFolder::problem((sticky / "data/quillbay").string()), std::nullopt);
    EXPECT_EQ(modeOf(sticky / "data"), 0700u);
    EXPECT_FALSE(fs::exists(sticky / "data/quillbay"));
    // Ours but readable by all, right in the sticky folder: narrowed to ours alone.
    fs::create_directory(sticky / "wider");
    ::chmod((sticky / "wider").c_str(), 0755);
    EXPECT_EQ(OwnFolder::problem((sticky / "wider").string()), std::nullopt);
    EXPECT_EQ(modeOf(sticky / "wider"), 0700u);
    // One level down, in a folder of ours that others cannot write to, nothing is narrowed.
    fs::create_directory(sticky / "wider/quillbay");
    ::chmod((sticky / "wider/quillbay").c_str(), 0755);
    // Builds on the step before: wider is now 0700, so nobody else gets as far as quillbay and its
    // 0755 may stay.
    EXPECT_EQ(OwnFolder::problem((sticky / "wider/quillbay").string()), std::nullopt);
    EXPECT_EQ(modeOf(sticky / "wider/quillbay"), 0755u);
    // Ours, but others may write to it: never taken, nor narrowed.
    fs::create_directory(sticky / "open");
    ::chmod((sticky / "open").c_str(), 0777);
    EXPECT_EQ(OwnFolder::problem((sticky / "open").string()), "other users may write to it");
    EXPECT_EQ(modeOf(sticky / "open"), 0777u);
}

TEST_F(OwnFolderTest, FoldersAndLinksOfAnotherUser) {
    std::string why;
    // Without a second user, why holds the reason and the test is skipped.
    const test::OtherUser* other = test::OtherUser::get(why);
    if (!other) GTEST_SKIP() << why;
    // Makes the folder as ours, then hands it to the other user with the given mode.
    const auto theirs = [&](const std::string& name, mode_t mode) {
        const fs::path path = folder(name, 0700);
        other->own(path.string(), mode);
        return path;
    };
    const std::vector<Case> cases = {
        {"theirs, closed to others", [&] { return theirs("closed/quillbay", 0700); },
         [] { return "it belongs to another user"; }},
        {"in a folder of theirs",
         [&] {
             // The inner folder is made while home is still ours; after that, only the parent
             // changes hands.
             folder("home/quillbay", 0700);
             return theirs("home", 0755) / "quillbay";
         },
         [&] { return "it lies in " + (root_ / "home").string() + ", which belongs to another user"; }},
        {"in a sticky folder of theirs (its owner may remove anything in it)",
         [&] {
             const fs::path sticky = theirs("their-tmp", 01777);
             fs::create_directory(sticky / "quillbay");
             ::chmod((sticky / "quillbay").c_str(), 0700);
             return sticky / "quillbay";
         },
         [&] { return "it lies in " + (root_ / "their-tmp").string() + ", which belongs to another user"; }},
        {"made first by them in a sticky folder others write to",
         [&] {
             // The folder is both theirs and open to all, and the expected answer names the owner,
             // not the write bits.
             const fs::path sticky = folder("shared", 01777);
             fs::create_directory(sticky / "quillbay");
             other->own((sticky / "quillbay").string(), 0777);
             return sticky / "quillbay";
         },
         [] { return "it belongs to another user"; }},
        {"behind a link of theirs",
         [&] {
             // The link's target is a private folder of ours, so the link alone is the reason to
             // refuse: its owner could replace it with one that leads elsewhere.
             const fs::path sticky = folder("shared2", 01777);
             folder("mine/quillbay", 0700);
             fs::create_directory_symlink(root_ / "mine", sticky / "data");
             other->own((sticky / "data").string(), 0);
             return sticky / "data/quillbay";
         },
         [&] { return "it lies behind " + (root_ / "shared2/data").string() + ", a link that belongs to another user"; }},
        {"ours, but its group has them in it",
         [&] {
             // Ours by owner, but the group with write access is the other user's.
             const fs::path path = folder("grouped/quillbay", 0770);
             EXPECT_EQ(::chown(path.c_str(), ::geteuid(), other->gid()), 0);
             return path;
         },
         [] { return "other users may write to it"; }},
    };
    for (const Case& test : cases) check(test);
}

}  // namespace
}  // namespace qb
