// The host's small pieces without a page: the config.toml watch by path (a replaced file, a
// file appearing later, a file linked into another folder) and the names of downloads.
#include "WebHostFixture.h"
#include "webhost/ConfigWatch.h"
#include "webhost/DownloadFile.h"

namespace qb::webhost::test {
namespace {

class HostPiecesTest : public WebHostTest {};

void replaceFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path.string() + ".tmp") << text;
    std::filesystem::rename(path.string() + ".tmp", path);
}

TEST_F(HostPiecesTest, ConfigWatchFollowsThePath) {
    const std::filesystem::path folder = home() + "/.config/quillbay";
    int changes = 0;
    ConfigWatch watch(QString::fromStdString(folder.string() + "/config.toml"), [&] { ++changes; });

    // Neither the folder nor the file exist yet.
    std::filesystem::create_directories(folder);
    replaceFile(folder / "config.toml", "a = 1\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    for (int round = 2; round <= 3; ++round) {
        replaceFile(folder / "config.toml", "a = " + std::to_string(round) + "\n");
        ASSERT_TRUE(waitUntil([&] { return changes == round; })) << round;
    }
    // Other files in the folder are not the configuration.
    replaceFile(folder / "other.toml", "b = 1\n");
    std::ofstream(folder / "config.toml", std::ios::app) << "c = 1\n";  // then an edit in place
    ASSERT_TRUE(waitUntil([&] { return changes >= 4; }));
    EXPECT_EQ(changes, 4);
}

TEST_F(HostPiecesTest, ConfigWatchFollowsALinkIntoAnotherFolder) {
    const std::filesystem::path dotfiles = home() + "/dotfiles";
    const std::filesystem::path folder = home() + "/.config/quillbay";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(folder);
    replaceFile(dotfiles / "config.toml", "a = 1\n");
    std::filesystem::create_symlink(dotfiles / "config.toml", folder / "config.toml");
    int changes = 0;
    ConfigWatch watch(QString::fromStdString(folder.string() + "/config.toml"), [&] { ++changes; });

    replaceFile(dotfiles / "config.toml", "a = 22\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    replaceFile(dotfiles / "config.toml", "a = 333\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
}

TEST(DownloadFileTest, NumberedNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"report.pdf", "report-2.pdf"}, {"notes", "notes-2"}, {"archive.tar.gz", "archive.tar-2.gz"},
        {".profile", ".profile-2"},     {"a.", "a-2."},
    };
    for (const auto& [name, numbered] : cases) EXPECT_EQ(DownloadFile::numberedName(name, 2), numbered) << name;
}

TEST(DownloadFileTest, ReservesExclusivelyAndCleansTheName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb-downloads-" + std::to_string(::getpid())) / "Downloads";
    EXPECT_EQ(DownloadFile::reserve(folder.string(), " a/b:c.txt \n"), folder.string() + "/a-b-c.txt");
    EXPECT_EQ(DownloadFile::reserve(folder.string(), "a/b:c.txt"), folder.string() + "/a-b-c-2.txt");
    EXPECT_EQ(DownloadFile::reserve(folder.string(), ".."), folder.string() + "/download");
    std::filesystem::create_symlink("/etc/passwd", folder / "download-2");  // a link is a taken name
    EXPECT_EQ(DownloadFile::reserve(folder.string(), ""), folder.string() + "/download-3");
    EXPECT_EQ(std::filesystem::file_size(folder / "a-b-c.txt"), 0u);
    EXPECT_EQ(DownloadFile::reserve("/proc/no-such-folder", "x"), std::nullopt);
    std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace qb::webhost::test
