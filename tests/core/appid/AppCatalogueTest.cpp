// The catalogue of installed applications over real folders: ids from paths, the first
// folder's entry winning, applications installed while it is in use, and files that are no
// entries.
#include <map>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>

#include "core/appid/AppCatalogue.h"
#include "core/appid/FolderChanges.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

class AppCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-catalogue-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    void entry(const std::string& relative, const std::string& name) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=x\n";
    }
    std::vector<std::string> ids(AppCatalogue& catalogue) {
        std::vector<std::string> out;
        for (const InstalledApp& app : *catalogue.installed()) out.push_back(app.id + "=" + app.name);
        return out;
    }
    fs::path root_;
};

TEST_F(AppCatalogueTest, IdsComeFromPathsAndTheFirstFolderWins) {
    entry("home/applications/org.example.Term.desktop", "Mine");
    entry("usr/applications/org.example.Term.desktop", "Theirs");
    entry("usr/applications/kde4/konsole.desktop", "Konsole");
    entry("usr/applications/kde4-konsole.desktop", "Same id, after the folder's files");
    entry("usr/applications/notes.txt", "not an entry");
    AppCatalogue catalogue({(root_ / "home/applications").string(), (root_ / "missing").string(),
                            (root_ / "usr/applications").string()});
    EXPECT_EQ(ids(catalogue), (std::vector<std::string>{"org.example.Term=Mine", "kde4-konsole=Konsole"}));
    EXPECT_EQ(catalogue.byId("kde4-konsole")->name, "Konsole");
    EXPECT_EQ(catalogue.byId("konsole"), std::nullopt);
    EXPECT_TRUE(AppCatalogue({}).installed()->empty());
}

// The tray app looks ids up on its workers while the folders may be set again.
TEST_F(AppCatalogueTest, ALookupWhileTheFoldersAreSetAgainFindsTheApp) {
    entry("usr/applications/org.example.Term.desktop", "Term");
    const std::vector<std::string> folders{(root_ / "usr/applications").string()};
    AppCatalogue catalogue(folders);
    auto setting = std::async(std::launch::async, [&] {
        for (int i = 0; i < 3000; ++i) catalogue.setFolders(folders);
    });
    int found = 0;
    for (int i = 0; i < 3000; ++i) found += catalogue.byId("org.example.Term").has_value();
    setting.get();
    EXPECT_EQ(found, 3000);
}

// Both ways of noticing: the folders' stamps (the tool) and a watch on them (the tray app).
TEST_F(AppCatalogueTest, AnAppInstalledMeanwhileIsFoundAtOnce) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "stamped");
        fs::remove_all(root_ / "applications");
        entry("applications/a.desktop", "A");
        const std::vector<std::string> folders{(root_ / "applications").string()};
        auto catalogue = watched ? std::make_unique<AppCatalogue>(folders, AppCatalogue::Watched{})
                                 : std::make_unique<AppCatalogue>(folders);
        const auto before = catalogue->installed();
        ASSERT_EQ(before->size(), 1u);
        entry("applications/b.desktop", "B");
        EXPECT_EQ(ids(*catalogue), (std::vector<std::string>{"a=A", "b=B"}));
        EXPECT_EQ(before->size(), 1u);  // a list handed out never changes
        fs::remove(root_ / "applications/a.desktop");
        EXPECT_EQ(ids(*catalogue), (std::vector<std::string>{"b=B"}));
    }
}

// At rest a watched catalogue hands out the same list without reading; a folder made later
// (the user's, on a first install) and an entry edited in place are seen on the next call.
TEST_F(AppCatalogueTest, AWatchedCatalogueReadsAgainOnlyAfterAChange) {
    entry("usr/applications/a.desktop", "A");
    AppCatalogue catalogue({(root_ / "home/share/applications").string(), (root_ / "usr/applications").string()},
                           AppCatalogue::Watched{});
    const auto first = catalogue.installed();
    EXPECT_EQ(catalogue.installed(), first);
    entry("home/share/applications/b.desktop", "B");
    EXPECT_EQ(ids(catalogue), (std::vector<std::string>{"b=B", "a=A"}));
    const auto second = catalogue.installed();
    EXPECT_EQ(catalogue.installed(), second);
    std::ofstream(root_ / "usr/applications/a.desktop") << "[Desktop Entry]\nType=Application\nName=A2\nExec=x\n";
    EXPECT_EQ(ids(catalogue), (std::vector<std::string>{"b=B", "a=A2"}));
}

// Where Wine and other installers put their entries: in folders below the applications folder,
// made long before, and behind links into folders of their own. Each change is seen on the next
// call, without a look at the disk in between.
TEST_F(AppCatalogueTest, AWatchedCatalogueSeesChangesInSubfoldersAndBehindLinks) {
    const fs::path apps = root_ / "applications";
    fs::create_directories(apps / "wine/Programs");
    fs::create_directories(root_ / "dotfiles");
    const auto write = [](const fs::path& path, const std::string& name) {
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=x\n";
    };
    write(root_ / "dotfiles/linked.desktop", "Linked");
    fs::create_symlink(root_ / "dotfiles/linked.desktop", apps / "linked.desktop");
    AppCatalogue catalogue({apps.string()}, AppCatalogue::Watched{});
    ASSERT_EQ(ids(catalogue), (std::vector<std::string>{"linked=Linked"}));

    struct Step {
        std::string what;
        std::function<void()> change;
        std::vector<std::string> ids;
    };
    const std::vector<Step> steps = {
        {"a new entry in a folder that was there", [&] { write(apps / "wine/Programs/QbWine.desktop", "QbWine"); },
         {"linked=Linked", "wine-Programs-QbWine=QbWine"}},
        {"replaced by rename",
         [&] {
             write(apps / "wine/Programs/.new", "QbWine 2");
             fs::rename(apps / "wine/Programs/.new", apps / "wine/Programs/QbWine.desktop");
         },
         {"linked=Linked", "wine-Programs-QbWine=QbWine 2"}},
        {"a folder made below, then an entry in it",
         [&] {
             fs::create_directories(apps / "wine/Programs/Games");
             write(apps / "wine/Programs/Games/Chess.desktop", "Chess");
         },
         {"linked=Linked", "wine-Programs-Games-Chess=Chess", "wine-Programs-QbWine=QbWine 2"}},
        {"the link's target edited in place", [&] { write(root_ / "dotfiles/linked.desktop", "Linked 2"); },
         {"linked=Linked 2", "wine-Programs-Games-Chess=Chess", "wine-Programs-QbWine=QbWine 2"}},
        {"the link's target replaced by rename",
         [&] {
             write(root_ / "dotfiles/.saved", "Linked 3");
             fs::rename(root_ / "dotfiles/.saved", root_ / "dotfiles/linked.desktop");
         },
         {"linked=Linked 3", "wine-Programs-Games-Chess=Chess", "wine-Programs-QbWine=QbWine 2"}},
        {"a folder removed", [&] { fs::remove_all(apps / "wine/Programs/Games"); },
         {"linked=Linked 3", "wine-Programs-QbWine=QbWine 2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(ids(catalogue), step.ids);
    }
}

// The kernel's watches follow the tree: one per folder and per folder a link points into, and
// none left over once they are gone (the user's watches are few).
TEST_F(AppCatalogueTest, FolderWatchesComeAndGoWithTheTree) {
    const fs::path apps = root_ / "applications";
    fs::create_directories(apps / "wine");
    fs::create_directories(root_ / "dotfiles");
    FolderChanges changes({apps.string()});
    EXPECT_EQ(changes.changed(), std::vector<std::size_t>{0});  // the first call tells all
    EXPECT_EQ(changes.watchCount(), 2u);
    EXPECT_TRUE(changes.changed().empty());

    fs::create_symlink(root_ / "dotfiles/a.desktop", apps / "wine/a.desktop");
    EXPECT_EQ(changes.changed(), std::vector<std::size_t>{0});
    EXPECT_EQ(changes.watchCount(), 3u);
    std::ofstream(root_ / "dotfiles/other.txt") << "not what the link names";
    EXPECT_TRUE(changes.changed().empty());

    fs::remove_all(apps / "wine");
    EXPECT_EQ(changes.changed(), std::vector<std::size_t>{0});
    EXPECT_EQ(changes.watchCount(), 1u);
}

// What a change costs is what changed: the folder it happened in is listed again, and of its
// entries only those whose file changed are read again.
TEST_F(AppCatalogueTest, AChangeReadsAgainOnlyTheEntriesThatChanged) {
    // An entry and its folder as a moment ago: a file written within the last clock tick would
    // be read again anyway, since a second write may keep its stamp.
    const auto settled = [&](const std::string& relative, const std::string& name) {
        entry(relative, name);
        const auto before = fs::file_time_type::clock::now() - std::chrono::minutes(1);
        fs::last_write_time(root_ / relative, before);
        fs::last_write_time((root_ / relative).parent_path(), before);
    };
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "stamped");
        fs::remove_all(root_ / "home");
        fs::remove_all(root_ / "usr");
        for (int i = 0; i < 50; ++i) {
            settled("home/applications/h" + std::to_string(i) + ".desktop", "H");
            settled("usr/applications/u" + std::to_string(i) + ".desktop", "U");
        }
        const std::vector<std::string> folders{(root_ / "home/applications").string(),
                                               (root_ / "usr/applications").string()};
        auto catalogue = watched ? std::make_unique<AppCatalogue>(folders, AppCatalogue::Watched{})
                                 : std::make_unique<AppCatalogue>(folders);
        const auto first = catalogue->installed();
        EXPECT_EQ(first->size(), 100u);
        EXPECT_EQ(catalogue->entriesRead(), 100u);
        EXPECT_EQ(catalogue->installed(), first);
        EXPECT_EQ(catalogue->entriesRead(), 100u);

        settled("usr/applications/new.desktop", "New");
        EXPECT_EQ(catalogue->installed()->size(), 101u);
        EXPECT_EQ(catalogue->byId("new")->name, "New");
        EXPECT_EQ(catalogue->entriesRead(), 101u);

        fs::remove(root_ / "home/applications/h8.desktop");
        fs::last_write_time(root_ / "home/applications", fs::file_time_type::clock::now() - std::chrono::minutes(1));
        EXPECT_EQ(catalogue->installed()->size(), 100u);
        EXPECT_EQ(catalogue->byId("h8"), std::nullopt);
        EXPECT_EQ(catalogue->entriesRead(), 101u);

        // An entry edited in place leaves its folder's stamp alone: only the watch sees it.
        if (!watched) continue;
        settled("home/applications/h7.desktop", "H7");
        EXPECT_EQ(catalogue->byId("h7")->name, "H7");
        EXPECT_EQ(catalogue->entriesRead(), 102u);
    }
}

// Whoever can write an applications folder can leave a FIFO named like an entry there: the
// catalogue skips it instead of waiting for a writer that never comes.
TEST_F(AppCatalogueTest, AFifoNamedLikeAnEntryIsSkippedWithoutWaiting) {
    entry("applications/a.desktop", "A");
    const fs::path fifo = root_ / "applications/evil.desktop";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    AppCatalogue catalogue({(root_ / "applications").string()});
    auto listed = std::async(std::launch::async, [&] { return ids(catalogue); });
    if (listed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the catalogue waits on the FIFO";
        // Lets the blocked reader go, so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(listed.get(), std::vector<std::string>{"a=A"});
}

TEST(AppCatalogueFolders, FollowTheXdgDataFolders) {
    const auto with = [](std::map<std::string, std::string> variables) {
        return AppCatalogue::applicationFolders(UserFolders::fromEnvironment(
            "/home/ann", [variables](std::string_view name) -> std::optional<std::string> {
                const auto found = variables.find(std::string(name));
                if (found == variables.end()) return std::nullopt;
                return found->second;
            }));
    };
    EXPECT_EQ(with({}), (std::vector<std::string>{"/home/ann/.local/share/applications",
                                                  "/usr/local/share/applications", "/usr/share/applications"}));
    EXPECT_EQ(with({{"XDG_DATA_HOME", "/d/"}, {"XDG_DATA_DIRS", "rel:/x:/y/"}}),
              (std::vector<std::string>{"/d/applications", "/x/applications", "/y/applications"}));
    EXPECT_EQ(with({{"XDG_DATA_HOME", "relative"}, {"XDG_DATA_DIRS", ""}}),
              (std::vector<std::string>{"/home/ann/.local/share/applications", "/usr/local/share/applications",
                                        "/usr/share/applications"}));
}

}  // namespace
}  // namespace qb
