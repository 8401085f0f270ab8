// Which places the programs take from HOME and the XDG variables when some of them are not the
// user's alone: passed over for the home's default, or a sentence the programs stop with.
#include "core/paths/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/paths/QuillbayPaths.h"
#include "ScratchFolders.h"
#include "support/OtherUser.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::withVariables;

// Gives each test a home that only its owner can enter, so a refusal or a passed-over place comes
// from what the test itself changes.
class UserFoldersTest : public test::ScratchFolders {
protected:
    void SetUp() override {
        // The base class must go first: it makes root_, and folder() builds beneath it.
        test::ScratchFolders::SetUp();
        home_ = folder("home", 0700).string();
    }

    std::string home_;
};

TEST_F(UserFoldersTest, ARelativeHomeIsRefused) {
    for (const std::string home : {"home/ann", "./ann", ""}) {
        // An absolute data folder does not rescue a relative home; the home is judged by itself,
        // and the empty one gets the same sentence.
        const UserFolders folders = withVariables(home, {{"XDG_DATA_HOME", "/data"}});
        EXPECT_EQ(folders.refusal, "HOME must be an absolute path.") << home;
    }
    EXPECT_EQ(withVariables(home_, {}).refusal, "");
}

TEST_F(UserFoldersTest, PlacesOthersMayWriteToArePassedOverForTheHomesDefault) {
    // folder() sets the mode with chmod after making the folder, so the umask cannot narrow 0777
    // and the folder really is open to others.
    const std::string openData = folder("open-data", 0777);
    const std::string openConfig = folder("open-config", 0777);
    const std::string openRuntime = folder("open-runtime", 0777);
    const UserFolders folders = withVariables(
        home_, {{"XDG_DATA_HOME", openData}, {"XDG_CONFIG_HOME", openConfig}, {"XDG_RUNTIME_DIR", openRuntime}});
    // Passing a place over is no refusal: the programs can go on with the defaults, and the
    // reasons go to passedOver instead.
    EXPECT_EQ(folders.refusal, "");
    EXPECT_EQ(folders.dataHome, home_ + "/.local/share");
    EXPECT_EQ(folders.configHome, home_ + "/.config");
    // The runtime folder has no default under the home, so it becomes empty and the socket moves
    // to the data folder.
    EXPECT_EQ(folders.runtimeDir, "");
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(folders), home_ + "/.local/share/quillbay/quillbay.sock");
    const std::string why = ": it lies in ";
    // One sentence for each place, in the order data, config, runtime. The last one names the
    // socket's new path, since only the socket lives in the runtime folder.
    EXPECT_EQ(folders.passedOver,
              (std::vector<std::string>{
                  "Quillbay does not use " + openData + "/quillbay" + why + openData +
                      ", which other users may write to; it uses " + home_ + "/.local/share/quillbay instead.",
                  "Quillbay does not use " + openConfig + "/quillbay" + why + openConfig +
                      ", which other users may write to; it uses " + home_ + "/.config/quillbay instead.",
                  "Quillbay does not use " + openRuntime + "/quillbay" + why + openRuntime +
                      ", which other users may write to; its control socket is " + home_ +
                      "/.local/share/quillbay/quillbay.sock instead."}));
    // Nothing was made in the places passed over.
    EXPECT_TRUE(fs::is_empty(openData));
    EXPECT_TRUE(fs::is_empty(openRuntime));

    // One unsafe own folder (the launcher entries) is enough to pass the whole place over.
    const std::string data = folder("data", 0700);
    // The data folder itself is 0700, but its applications folder is open. dataHome still falls
    // back as a whole, while the sentence names just the folder at fault and its replacement.
    folder("data/applications", 0777);
    const UserFolders launchers = withVariables(home_, {{"XDG_DATA_HOME", data}});
    EXPECT_EQ(launchers.dataHome, home_ + "/.local/share");
    EXPECT_EQ(launchers.passedOver,
              (std::vector<std::string>{"Quillbay does not use " + data +
                                        "/applications: other users may write to it; it uses " + home_ +
                                        "/.local/share/applications instead."}));
}

TEST_F(UserFoldersTest, AStickySharedPlaceIsUsedWithPrivateFoldersOfOurOwn) {
    // Such as XDG_RUNTIME_DIR=/tmp: our folder in it is made ours alone before anyone else can.
    const std::string sticky = folder("sticky", 01777);
    const UserFolders folders = withVariables(home_, {{"XDG_DATA_HOME", sticky}, {"XDG_RUNTIME_DIR", sticky}});
    EXPECT_EQ(folders.refusal, "");
    EXPECT_EQ(folders.passedOver, std::vector<std::string>{});
    EXPECT_EQ(folders.dataHome, sticky);
    EXPECT_EQ(folders.runtimeDir, sticky);
    struct stat info {};
    // No path function has been called yet, so building the UserFolders is what made these two
    // folders. Making them at once leaves no later moment for another user to take the names.
    for (const std::string own : {"/quillbay", "/applications"}) {
        ASSERT_EQ(::stat((sticky + own).c_str(), &info), 0) << own;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << own;
    }
}

TEST_F(UserFoldersTest, AHomeOthersMayWriteToStopsThePrograms) {
    ::chmod(home_.c_str(), 0777);
    // With no variables set, the home's default is the last choice, so an unsafe home leads to a
    // refusal and not to a passed-over entry.
    const UserFolders folders = withVariables(home_, {});
    EXPECT_EQ(folders.refusal, "Quillbay will not use " + home_ + "/.local/share/quillbay: it lies in " + home_ +
                                   ", which other users may write to. Set XDG_DATA_HOME to a folder of your own.");
    // A safe place of the variables still serves.
    const std::string data = folder("data", 0700);
    const std::string config = folder("config", 0700);
    // Both variables are needed, because the default data and config folders each lie in the open
    // home. With both set, the mode of the home no longer counts.
    const UserFolders elsewhere = withVariables(home_, {{"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(elsewhere.refusal, "");
    EXPECT_EQ(elsewhere.dataHome, data);
}

TEST_F(UserFoldersTest, FoldersAnotherUserMadeFirstArePassedOver) {
    std::string why;
    const test::OtherUser* other = test::OtherUser::get(why);
    // Needs a second user to own folders; where none can be had, the test is skipped with the
    // reason left in why.
    if (!other) GTEST_SKIP() << why;
    // The other user got to a shared data folder first and made quillbay/ there, open to all.
    const std::string shared = folder("shared", 01777);
    // This folder is both open to all and owned by someone else; the sentence expected below gives
    // the owner as the reason, not the mode.
    other->own(folder("shared/quillbay", 0777), 0777);
    const std::string runtime = folder("runtime", 0700);
    // Here the mode is a private 0700 and the parent is the user's own, so ownership alone makes
    // the folder unusable.
    other->own(folder("runtime/quillbay", 0700), 0700);
    const UserFolders folders = withVariables(home_, {{"XDG_DATA_HOME", shared}, {"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(folders.refusal, "");
    EXPECT_EQ(QuillbayPaths::appsDirectory(folders), home_ + "/.local/share/quillbay/apps");
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(folders), home_ + "/.local/share/quillbay/quillbay.sock");
    EXPECT_EQ(folders.passedOver,
              (std::vector<std::string>{
                  "Quillbay does not use " + shared + "/quillbay: it belongs to another user; it uses " + home_ +
                      "/.local/share/quillbay instead.",
                  "Quillbay does not use " + runtime + "/quillbay: it belongs to another user; its control socket is " +
                      home_ + "/.local/share/quillbay/quillbay.sock instead."}));
}

}  // namespace
}  // namespace qb
