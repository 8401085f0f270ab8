// The tool on config.toml when several writers run at once, when the file is a link, and when
// earlier writes were interrupted: every edit is kept or the tool says why it was not.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "CliFixture.h"
#include "core/config/ConfigWriteLock.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Checks how the tool edits config.toml when something interferes: other writers, a held lock,
// symbolic links, leftover temporary files or absurd nesting. Each test sets up the folder by
// hand, runs the real program as a separate process, and then compares exit status, messages, file
// text and often the full folder listing. The listing matters because a stray lock or temporary
// file would show up there. Locks that stand for another writer are held by the test process
// itself and must last until the tool has run.
const std::string mailConfig =
    "# mine\n"
    "version = 1\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+e\" = \"com.example.editor\"\n";

// Order is dropped because parallel writers finish in no fixed order. A final line end adds no
// empty line, so "b\na\n" gives {"a", "b"}.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Directory iteration has no fixed order, hence the sort. Hidden files are included, so leftovers
// starting with a dot are seen too.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using ConfigSafetyTest = CliTest;

TEST_F(ConfigSafetyTest, ParallelWritersKeepEveryEdit) {
    // 32 chords of one shape, started together in direct mode.
    const std::string keys = "abcdefghijklmnopqrstuvwxyz123456";
    std::vector<std::unique_ptr<RunningTool>> writers;
    std::vector<std::string> expected;
    // 26 letters and 6 digits make the 32 writers. For 'a' the chord is ctrl+shift+cmd+a and the
    // target com.example.wa.
    for (const char key : keys) {
        const std::string chord = std::string("ctrl+shift+cmd+") + key;
        const std::string target = std::string("com.example.w") + key;
        writers.push_back(std::make_unique<RunningTool>(QB_CLI_PROGRAM, std::vector<std::string>{"hotkey", "set", chord, target},
                                                        options()));
        // Same form as a line of hotkey list: chord, tab, target.
        expected.push_back(chord + "\t" + target);
    }
    // Waiting happens in a second loop, since finishing each tool before starting the next would
    // leave nothing running in parallel.
    for (auto& writer : writers) {
        const ToolResult result = writer->finish();
        EXPECT_EQ(result.exitCode, 0) << result.stderr;
    }
    std::sort(expected.begin(), expected.end());
    // A writer that read the file before another's edit and saved after it would drop that edit,
    // and a line would be missing here.
    EXPECT_EQ(sortedLines(run({"hotkey", "list"}).stdout), expected);
    // The lock file stays (0600), no temporary file is left behind.
    EXPECT_EQ(entries(QuillbayPaths::configDirectory(UserFolders(home()))), (std::vector<std::string>{".config.toml.lock", "config.toml"}));
    struct stat lock {};
    ASSERT_EQ(::stat(ConfigWriteLock::lockPath(configPath()).c_str(), &lock), 0);
    // The mask removes the file type bits from the mode and leaves the permissions.
    EXPECT_EQ(lock.st_mode & 07777, 0600u);
}

TEST_F(ConfigSafetyTest, AWriterThatCannotGetTheLockSaysSoAndChangesNothing) {
    writeFile(configPath(), mailConfig);
    // Held until the end of the test, so both the refused write and the later listing run against
    // a locked file.
    const ConfigWriteLock held(configPath());
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail"}),
              failed(2, "Could not write " + configPath() + " because another program kept it locked.\n"));
    EXPECT_EQ(readFile(configPath()), mailConfig);
    // Reading needs no lock.
    EXPECT_EQ(run({"hotkey", "list"}), ok("ctrl+opt+e\tcom.example.editor\n"));
}

TEST_F(ConfigSafetyTest, ALinkedConfigStaysALinkAndTheFileItNamesIsEdited) {
    const std::string target = path("dotfiles/quillbay/config.toml");
    writeFile(target, mailConfig);
    fs::create_directories(QuillbayPaths::configDirectory(UserFolders(home())));
    // A relative target counts from the folder of the link, so ../../ climbs from the config
    // folder to the temporary home.
    fs::create_symlink("../../dotfiles/quillbay/config.toml", configPath());

    ASSERT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail"}).exitCode, 0);
    // Renaming a new file over config.toml itself would turn the link into a plain file and leave
    // the linked one unedited.
    EXPECT_TRUE(fs::is_symlink(configPath()));
    EXPECT_EQ(fs::read_symlink(configPath()), "../../dotfiles/quillbay/config.toml");
    EXPECT_EQ(readFile(target), mailConfig + "\"ctrl+opt+m\" = { bundle = \"com.example.mail\" }\n");
    // The folder of the real file gains nothing: the lock lies beside the link, as the next check
    // shows.
    EXPECT_EQ(entries(path("dotfiles/quillbay")), std::vector<std::string>{"config.toml"});
    EXPECT_EQ(entries(QuillbayPaths::configDirectory(UserFolders(home()))), (std::vector<std::string>{".config.toml.lock", "config.toml"}));
}

TEST_F(ConfigSafetyTest, ADanglingLinkOrALinkLoopCannotBeRead) {
    const std::string folder = QuillbayPaths::configDirectory(UserFolders(home()));
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name in the folder, its target
    } cases[] = {
        {"dangling", {{"config.toml", "../../dotfiles/missing.toml"}}},
        {"loop", {{"config.toml", "other.toml"}, {"other.toml", "config.toml"}}},
    };
    for (const auto& example : cases) {
        // Links of the previous case must go first, or creating config.toml again would throw.
        // remove_all deletes links without following them.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, target] : example.links) fs::create_symlink(target, folder + "/" + name);
        // The writing command must fail as well: taking a dangling link for a missing file would
        // start a new configuration from the default text.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"hotkey", "list"}, std::vector<std::string>{"hotkey", "set", "ctrl+opt+m", "com.example.mail"}}) {
            EXPECT_EQ(run(arguments), failed(2, "Could not read " + configPath() + ".\n")) << example.name;
        }
        EXPECT_EQ(fs::read_symlink(configPath()), example.links.front().second) << example.name;
        // Nothing was created through the link, not even the folder its target names.
        EXPECT_FALSE(exists(path("dotfiles"))) << example.name;
    }
}

// A killed writer's temporary file goes, however new; a running writer's (it holds the file's
// lock) stays, however old.
TEST_F(ConfigSafetyTest, TheNextWriteClearsTemporaryFilesOfKilledWriters) {
    writeFile(configPath(), mailConfig);
    const std::string folder = QuillbayPaths::configDirectory(UserFolders(home()));
    const std::string stale = folder + "/.quillbay-0F8A3C1E-2B4D-4E6F-8A9B-0C1D2E3F4A5B.tmp";
    const std::string fresh = folder + "/.quillbay-1E2D3C4B-5A69-4788-9A0B-C1D2E3F4A5B6.tmp";
    const std::string running = folder + "/.quillbay-2E2D3C4B-5A69-4788-9A0B-C1D2E3F4A5B6.tmp";
    // Text cut off in the middle of a table header, as an interrupted write could leave it.
    for (const std::string& file : {stale, fresh, running}) writeFile(file, "version = 1\n[hot");
    // One hour ago. Only stale and running get this time, while fresh keeps the present one, so
    // age and lock are tested apart.
    const timespec then{::time(nullptr) - 3600, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, running.c_str(), times, 0), 0);
    // An flock lock belongs to this open file, so the tool, which opens the file on its own, finds
    // it taken. It has to stay open until the listing below is done.
    const int writer = ::open(running.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    EXPECT_EQ(run({"hotkey", "list"}).exitCode, 0);  // reading removes nothing
    EXPECT_TRUE(exists(stale));
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail"}).exitCode, 0);
    // Only the locked temporary file survives, though it is as old as the stale one.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{".config.toml.lock", fs::path(running).filename().string(),
                                                         "config.toml"}));
    ::close(writer);
}

TEST_F(ConfigSafetyTest, AHostilelyNestedFileIsALineError) {
    writeFile(configPath(), "a = " + std::string(29'000, '['));
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"doctor"}, {"hotkey", "list"}}) {
        EXPECT_EQ(run(arguments), failed(2, "Config line 1: Arrays and inline tables nest more than 128 levels deep.\n"));
    }
}

}  // namespace
}  // namespace qb::test
