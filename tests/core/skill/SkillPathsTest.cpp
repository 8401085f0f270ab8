// Skill path rules, file operations and the packaged resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/json/JSONReader.h"
#include "core/skill/BundledResources.h"
#include "core/skill/SkillFiles.h"
#include "core/skill/SkillPaths.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(SkillPathsTest, ExpandsOnlyTheHomeTilde) {
    // The tilde is replaced only when it stands alone or before a slash at the start. "~user",
    // "$HOME" and a tilde further in stay as they are, because this is no shell expansion.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"~", "/h"},          {"~/", "/h/"},          {"~/.x", "/h/.x"},  {"~user/.x", "~user/.x"},
        {"$HOME/.x", "$HOME/.x"}, {"rel/~/x", "rel/~/x"}, {"/abs", "/abs"}, {"", ""},
    };
    for (const auto& [path, expanded] : cases) EXPECT_EQ(SkillPaths::expand(path, "/h"), expanded) << path;
}

TEST(SkillPathsTest, AgentFolderFormsLeadToOneFile) {
    // A folder already ending in quillbay is taken as the skill's own folder, so the name is not
    // added twice; a trailing slash makes no difference.
    for (std::string_view folder : {"/h/.x", "/h/.x/", "/h/.x/quillbay", "/h/.x/quillbay/"}) {
        EXPECT_EQ(SkillPaths::skillDirectory(folder), "/h/.x/quillbay") << folder;
        EXPECT_EQ(SkillPaths::skillFile(folder), "/h/.x/quillbay/SKILL.md") << folder;
    }
    // The last path part must be exactly quillbay. The ending of ".xquillbay" is not enough, so
    // the folder is still added.
    EXPECT_EQ(SkillPaths::skillFile("/h/.xquillbay"), "/h/.xquillbay/quillbay/SKILL.md");
}

TEST(SkillPathsTest, ClassifiesByTheFolderOrItsParent) {
    // Stands in for the disk. Neither /h nor / is listed, so a path whose only possible match is
    // one of them comes out as not present.
    std::set<std::string> existing = {"/h/.claude", "/h/.present", "/opt"};
    auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    // "~/.claude/skills" is not in the set but its parent /h/.claude is, so it counts as present;
    // "~/.gone/skills" has neither. The results keep the input order and the tilde as written.
    auto locations = SkillPaths::classify(
        {"~/.claude/skills", "~/.present", "~/.absent", "~/.gone/skills", "/opt/tool", "/lone", "~"}, "/h", exists);
    EXPECT_EQ(locations, (std::vector<SkillLocation>{{"~/.claude/skills", true},
                                                     {"~/.present", true},
                                                     {"~/.absent", false},
                                                     {"~/.gone/skills", false},
                                                     {"/opt/tool", true},
                                                     {"/lone", false},
                                                     {"~", false}}));
}

TEST(SkillPathsTest, StatusComparesExactly) {
    // No file is missing, which differs from an empty file: the empty text below is current when
    // the expected text is empty too. A single lacking newline already means outdated.
    EXPECT_EQ(SkillPaths::status(std::nullopt, "a"), SkillInstallStatus::missing);
    EXPECT_EQ(SkillPaths::status("a\n", "a\n"), SkillInstallStatus::current);
    EXPECT_EQ(SkillPaths::status("a", "a\n"), SkillInstallStatus::outdated);
    EXPECT_EQ(SkillPaths::status("", ""), SkillInstallStatus::current);
}

// Gives each test its own fresh folder on the real disk, so installs cannot meet files from
// another test.
class SkillFilesTest : public testing::Test {
protected:
    SkillFilesTest() {
        std::string pattern = (fs::temp_directory_path() / "qb-skill-XXXXXX").string();
        // mkdtemp overwrites the X characters in place with a unique name, so it needs the
        // string's writable buffer, and root is set from the changed text.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~SkillFilesTest() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(SkillFilesTest, InstallCreatesFoldersAndReplacesTheFile) {
    std::string folder = (root / "a" / "b").string();
    SkillFiles::install("one", folder);
    EXPECT_EQ(SkillFiles::installedContents(folder), "one");
    // Installs through the longer form of the path and reads back through the short one, which
    // proves that both reach the same file.
    SkillFiles::install("two", folder + "/quillbay/");
    EXPECT_EQ(SkillFiles::installedContents(folder), "two");
    // The mode is 0644: everyone may read the file and only the owner may write it.
    EXPECT_EQ(fs::status(root / "a/b/quillbay/SKILL.md").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // A single entry means that replacing the file left no temporary or backup copy beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "a/b/quillbay"), fs::directory_iterator()), 1);
}

TEST_F(SkillFilesTest, UninstallRemovesAnEmptiedFolderOnly) {
    std::string folder = root.string();
    // The first flag tells that the file was removed, the second that its folder was too. With
    // nothing installed both are false and no error is raised.
    EXPECT_EQ(SkillFiles::uninstall(folder), (SkillFiles::Removal{false, false}));

    SkillFiles::install("x", folder);
    // The unnamed stream closes at the end of the statement, so the note is on disk before
    // uninstall looks. A file the user added must keep the folder alive.
    std::ofstream(root / "quillbay" / "notes.txt") << "mine";
    EXPECT_EQ(SkillFiles::uninstall(folder), (SkillFiles::Removal{true, false}));
    EXPECT_TRUE(fs::exists(root / "quillbay" / "notes.txt"));

    // The previous uninstall removed SKILL.md, so it has to be installed again before the emptied
    // folder can be tested.
    SkillFiles::install("x", folder);
    fs::remove(root / "quillbay" / "notes.txt");
    EXPECT_EQ(SkillFiles::uninstall(folder), (SkillFiles::Removal{true, true}));
    EXPECT_FALSE(fs::exists(root / "quillbay"));
    // The agent's own folder stays even though it is now empty; only the quillbay folder inside it
    // goes.
    EXPECT_TRUE(fs::exists(root));
    EXPECT_EQ(SkillFiles::installedContents(folder), std::nullopt);
}

TEST_F(SkillFilesTest, UnreadableOrNonUtf8FileReadsAsNone) {
    fs::create_directories(root / "quillbay" / "SKILL.md");  // a folder where the file belongs
    EXPECT_EQ(SkillFiles::installedContents(root.string()), std::nullopt);
    fs::remove(root / "quillbay" / "SKILL.md");
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so the file can be read but still counts as
    // no contents.
    std::ofstream(root / "quillbay" / "SKILL.md") << "\xff\xfe";
    EXPECT_EQ(SkillFiles::installedContents(root.string()), std::nullopt);
}

TEST(BundledResourcesTest, PackagedSkillTextAndFolders) {
    std::string text = BundledResources::skillText();
    EXPECT_TRUE(text.starts_with("---\nname: quillbay\n"));
    EXPECT_NE(text.find("quillbay skill install <folder>"), std::string::npos);
    EXPECT_EQ(BundledResources::load("SKILL.md"), text);

    auto folders = BundledResources::skillFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), "~/.claude/skills");
    JSONValue parsed = JSONReader::parse(*BundledResources::load("skill-folders.json"));
    // Compares with the raw JSON, so an entry lost while building the folder list would show up as
    // a smaller count.
    EXPECT_EQ(parsed.find("folders")->arrayValue()->size(), folders.size());

    // A resource loads only under its full name; a stem, a bare extension or an empty name must
    // not match by accident.
    for (std::string_view name : {"SKILL", ".md", "SKILL.", "missing.md", ""}) {
        EXPECT_EQ(BundledResources::load(name), std::nullopt) << name;
    }
    auto icon = BundledResources::fallbackIcon();
    // Eight bytes is the length of an ICNS header; ASSERT stops here so that the four-byte read
    // below stays in range.
    ASSERT_GE(icon.size(), 8u);
    EXPECT_EQ(std::string(icon.begin(), icon.begin() + 4), "icns");
}

}  // namespace
}  // namespace qb
