/*
 * Drives AtomicFile::write and AtomicFile::sweep on real files and checks the bytes, permission
 * bits and folder listings they leave behind. The fixture gives each test a new folder under /tmp,
 * and the listings matter as much as the contents, because a forgotten temporary file shows up
 * there by name. The later tests add other writers: first files whose lock the test holds itself,
 * then forked processes that pause in the callback write() runs before its rename. That way a
 * sweep meets temporary files of both living and dead writers.
 */
#include "core/paths/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root_, as gtest builds a new fixture object for every test, so no files
// carry over between them.
class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        // When it fails, the fatal assertion makes gtest skip the test body.
        char pattern[] = "/tmp/qb-atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    // Binary mode and an unformatted iterator bring zero bytes and line ends through unchanged. A
    // file that cannot be opened reads as an empty string, just like an empty one.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // stat() follows links, so for a link this gives the bits of its target. The mask drops the
    // file type and keeps the set-id and sticky bits. A failed stat() is recorded as a test
    // failure and gives 0.
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }

    // Lists hidden files too, which is how leftovers with a leading dot are noticed. The order of
    // a directory iterator is unspecified, hence the sort before comparing.
    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
};

TEST_F(AtomicFileTest, SetsOrKeepsPermissionBits) {
    struct Case {
        std::optional<mode_t> existing;
        std::uint16_t requested;
        mode_t expected;
    };
    // A new file gets the requested bits. Over an existing file the result is the old bits plus
    // the execute bits of the request: 0600 with 0755 gives 0600 | 0111 = 0711, and 0755 with 0644
    // adds nothing and stays 0755.
    const std::vector<Case> cases = {
        {std::nullopt, 0644, 0644},
        {std::nullopt, 0755, 0755},
        {std::nullopt, 0600, 0600},
        {0600, 0644, 0600},  // a tightened data file stays tight
        {0640, 0644, 0640},
        {0755, 0644, 0755},  // a replaced file keeps its own bits
        {0644, 0755, 0755},  // a script becomes executable over an old non-executable copy
        {0600, 0755, 0711},
    };
    for (const auto& [existing, requested, expected] : cases) {
        const std::string file = path("file");
        // All rows share one name, so the file of the previous row has to go, or its bits would
        // count as the existing ones.
        fs::remove(file);
        if (existing) {
            // The bits are set by a separate chmod because those of a file made by a stream depend
            // on the umask.
            std::ofstream(file) << "old";
            ::chmod(file.c_str(), *existing);
        }
        AtomicFile::write("new content\n", file, requested);
        EXPECT_EQ(read(file), "new content\n");
        EXPECT_EQ(modeOf(file), expected) << std::oct << "existing " << existing.value_or(0) << " requested "
                                          << requested;
        EXPECT_EQ(entries(root_), std::vector<std::string>{"file"});
    }
}

TEST_F(AtomicFileTest, CreatesMissingFoldersAndWritesBytesExactly) {
    // Three folder levels are missing here, one of them with a space in its name.
    const std::string file = path("a/b c/d/config.toml");
    // The length is given because the literal holds a zero byte, where the plain constructor would
    // stop after "x".
    const std::string bytes("x\0y\xFF\r\n", 6);
    AtomicFile::write(bytes, file, 0644);
    EXPECT_EQ(read(file), bytes);
    EXPECT_EQ(entries(root_ / "a/b c/d"), std::vector<std::string>{"config.toml"});

    const std::vector<std::uint8_t> data{1, 2, 3};
    AtomicFile::write(std::span<const std::uint8_t>(data), file, 0644);
    EXPECT_EQ(read(file), "\x01\x02\x03");

    // Writing nothing must still replace the three bytes from before, leaving an empty file.
    AtomicFile::write("", file, 0644);
    EXPECT_EQ(read(file), "");
}

TEST_F(AtomicFileTest, ReplacesInOneStepSoOpenReadersKeepTheOldVersion) {
    const std::string file = path("config.toml");
    AtomicFile::write("old", file, 0644);
    // An open descriptor stays tied to the file it opened, even after another file takes over the
    // name.
    const int reader = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    AtomicFile::write("new and longer", file, 0644);

    // Truncating and rewriting in place would show the new bytes through the old handle.
    char buffer[32] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "old");
    EXPECT_EQ(read(file), "new and longer");
}

TEST_F(AtomicFileTest, FailureThrowsAndLeavesNoTemporaryFile) {
    // A folder where the file should be: the final rename fails after the data was written.
    fs::create_directories(root_ / "target" / "inside");
    // Caught by hand instead of with EXPECT_THROW, so that the path and the error code in the
    // exception can be looked at.
    try {
        AtomicFile::write("data", path("target"), 0644);
        ADD_FAILURE() << "writing over a folder succeeded";
    } catch (const fs::filesystem_error& error) {
        // The error names the file the caller asked for, not the temporary one.
        EXPECT_EQ(error.path1(), path("target"));
        EXPECT_NE(error.code().value(), 0);
    }
    EXPECT_EQ(entries(root_), std::vector<std::string>{"target"});
    EXPECT_EQ(entries(root_ / "target"), std::vector<std::string>{"inside"});

    // A file where a folder should be: the folder cannot be made, nothing is written.
    std::ofstream(path("plain")) << "keep";
    EXPECT_THROW(AtomicFile::write("data", path("plain/sub/file"), 0644), fs::filesystem_error);
    EXPECT_EQ(read(path("plain")), "keep");
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(entries(root_), (std::vector<std::string>{"plain", "target"}));
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, its text; the first is written
        std::string file;                                        // the file that gets the bytes
    };
    // A relative link text counts from the folder that holds the link: "../dotfiles/q.toml" in
    // home leads to dotfiles/q.toml below the root. The fourth row reaches the file through a
    // folder that is itself a link.
    const std::vector<Case> cases = {
        {"relative", {{"home/config.toml", "../dotfiles/q.toml"}}, "dotfiles/q.toml"},
        {"absolute", {{"home/config.toml", path("dotfiles/q.toml")}}, "dotfiles/q.toml"},
        {"chain", {{"home/config.toml", "../middle/link.toml"}, {"middle/link.toml", "../dotfiles/q.toml"}},
         "dotfiles/q.toml"},
        {"link in a linked folder", {{"home/config.toml", "../linked/q.toml"}, {"linked", "dotfiles"}}, "dotfiles/q.toml"},
        {"dangling: the file is made", {{"home/config.toml", "../dotfiles/new.toml"}}, "dotfiles/new.toml"},
    };
    for (const auto& example : cases) {
        // Rows reuse the same link names, and creating a link over an existing one fails, so each
        // row starts from nothing. This removes the root too; the next line makes it again.
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "middle");
        fs::create_directories(root_ / "dotfiles");
        std::ofstream(path("dotfiles/q.toml")) << "old";
        ::chmod(path("dotfiles/q.toml").c_str(), 0600);
        for (const auto& [link, text] : example.links) fs::create_symlink(text, root_ / link);

        AtomicFile::write("new", path(example.links.front().first), 0644);
        for (const auto& [link, text] : example.links) {
            EXPECT_TRUE(fs::is_symlink(root_ / link)) << example.name << " " << link;
            EXPECT_EQ(fs::read_symlink(root_ / link), text) << example.name;
        }
        EXPECT_EQ(read(path(example.file)), "new") << example.name;
        // q.toml existed with 0600 and keeps it despite the requested 0644. Only the file made
        // through the dangling link gets 0644.
        EXPECT_EQ(modeOf(path(example.file)), example.file == "dotfiles/q.toml" ? 0600u : 0644u) << example.name;
        EXPECT_EQ(entries(root_ / "home"), std::vector<std::string>{"config.toml"}) << example.name;
    }
}

TEST_F(AtomicFileTest, ALinkLoopOrALinkToSomethingElseThanAFileIsNotWritten) {
    // The links a and b point at each other, so following them never reaches a file.
    fs::create_symlink("b", root_ / "a");
    fs::create_symlink("a", root_ / "b");
    EXPECT_THROW(AtomicFile::write("data", path("a"), 0644), fs::filesystem_error);

    // A plain open of a fifo for writing waits for a reader, so a write that tried it could hang
    // instead of throwing. The check further down that it is still a fifo shows that no rename
    // replaced it.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", root_ / "to-fifo");
    fs::create_directories(root_ / "folder");
    fs::create_symlink("folder", root_ / "to-folder");
    EXPECT_THROW(AtomicFile::write("data", path("to-fifo"), 0644), fs::filesystem_error);
    EXPECT_THROW(AtomicFile::write("data", path("to-folder"), 0644), fs::filesystem_error);
    EXPECT_TRUE(fs::is_fifo(root_ / "fifo"));
    EXPECT_EQ(entries(root_), (std::vector<std::string>{"a", "b", "fifo", "folder", "to-fifo", "to-folder"}));
    EXPECT_TRUE(entries(root_ / "folder").empty());
}

// A temporary file nobody holds the lock of was left by a writer that is gone, however young
// it is; one a writer holds is kept, however old.
TEST_F(AtomicFileTest, ASuccessfulWriteRemovesTheTemporaryFilesOfGoneWritersInThatFolderOnly) {
    const std::string uuid = "0F8A3C1E-2B4D-4E6F-8A9B-0C1D2E3F4A5B";
    const std::string other = "1E2D3C4B-5A69-4788-9A0B-C1D2E3F4A5B6";
    enum class Kind { file, folder, link };
    // The two names that differ only in the UUID's shape show how strict the match is:
    // uuid.substr(1) + "0" has all 36 characters but its hyphens sit one place too early, and
    // substr(0, 35) is one character short. A new first digit in other gives further names of the
    // right form.
    const struct {
        std::string name;
        int age;    // seconds since the last change
        bool held;  // its writer still holds its lock
        Kind kind;
        bool goes;
    } cases[] = {
        {".quillbay-" + uuid + ".tmp", 120, false, Kind::file, true},
        {".quillbay-" + other + ".tmp", 0, false, Kind::file, true},         // killed a moment ago
        {".quillbay-2" + other.substr(1) + ".tmp", 120, true, Kind::file, false},  // a slow writer at work
        {".quillbay-5" + other.substr(1) + ".tmp", 0, true, Kind::file, false},    // a writer at work
        {".quillbay-0f8a3c1e-2b4d-4e6f-8a9b-0c1d2e3f4a5b.tmp", 120, false, Kind::file, false},  // not our form
        {".quillbay-" + uuid + ".tmp.keep", 120, false, Kind::file, false},
        {"quillbay-" + uuid + ".tmp", 120, false, Kind::file, false},
        {".quillbay-" + uuid.substr(1) + "0.tmp", 120, false, Kind::file, false},
        {".quillbay-" + uuid.substr(0, 35) + ".tmp", 120, false, Kind::file, false},
        {".quillbay-3" + other.substr(1) + ".tmp", 120, false, Kind::folder, false},
        {".quillbay-4" + other.substr(1) + ".tmp", 120, false, Kind::link, false},
    };
    // Starts with the two entries that are not in the table: the file written below and the folder
    // made after the loop.
    std::vector<std::string> kept{"config.toml", "sub"};
    std::vector<int> holds;
    for (const auto& example : cases) {
        const fs::path file = root_ / example.name;
        if (example.kind == Kind::file) std::ofstream(file) << "partial";
        if (example.kind == Kind::folder) fs::create_directory(file);
        if (example.kind == Kind::link) fs::create_symlink("elsewhere", file);
        // Dates the entry back by its age. Without AT_SYMLINK_NOFOLLOW the call would follow the
        // link to "elsewhere", which does not exist, and fail.
        const timespec then{::time(nullptr) - example.age, 0};
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << example.name;
        if (example.held) {
            // A flock belongs to the open file description, not to the process, so it conflicts
            // with a lock tried through another open even from this process. Closing the
            // descriptor gives the lock up, so it stays in holds until the write is over.
            holds.push_back(::open(file.c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_EQ(::flock(holds.back(), LOCK_EX), 0) << example.name;
        }
        if (!example.goes) kept.push_back(example.name);
    }
    // Another folder is never looked at.
    fs::create_directory(root_ / "sub");
    // Has the same name as the first row, which goes, so only the folder makes the difference.
    std::ofstream(root_ / "sub" / (".quillbay-" + uuid + ".tmp")) << "partial";

    AtomicFile::write("data", path("config.toml"), 0644);
    for (const int fd : holds) ::close(fd);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(root_), kept);
    EXPECT_EQ(entries(root_ / "sub"), std::vector<std::string>{".quillbay-" + uuid + ".tmp"});
}

// Real writers stopped just before their rename: the one killed there leaves its temporary file
// to the next sweep (as at a start), the one still running keeps its own and finishes its write.
TEST_F(AtomicFileTest, ASweepTakesAKilledWritersTemporaryFileAndLeavesARunningOnesAlone) {
    struct Writer {
        pid_t pid = -1;
        int stopped = -1;  // reads a byte once the writer's file is on disk
        int go = -1;       // a byte written here lets it rename
    };
    // Forks a writer that stops inside write() and returns the test's ends of the two pipes. The
    // child exits with 0 after a finished write, 2 when write() threw and 3 when the exchange over
    // the pipes failed. It leaves through _exit, so it never runs the rest of the test or the
    // fixture's TearDown, which would delete the shared folder.
    const auto start = [&](const std::string& text) {
        int toTest[2], toWriter[2];
        EXPECT_EQ(::pipe2(toTest, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(toWriter, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0;
            try {
                const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
                // The callback reports that the temporary file is there, then blocks until a byte
                // arrives from the test. Its return lets write() go on to the rename.
                AtomicFile::write(bytes, path("config.toml"), 0644, [&] {
                    char byte = 's';
                    if (::write(toTest[1], &byte, 1) != 1 || ::read(toWriter[0], &byte, 1) != 1) ::_exit(3);
                });
            } catch (const std::exception&) {
                status = 2;
            }
            ::_exit(status);
        }
        ::close(toTest[1]);
        ::close(toWriter[0]);
        return Writer{pid, toTest[0], toWriter[1]};
    };
    // Gives false instead of hanging when the child dies early: start() closed the test's copy of
    // the write end, so the read then meets end of file.
    const auto waitStopped = [](const Writer& writer) {
        char byte = 0;
        return ::read(writer.stopped, &byte, 1) == 1;
    };
    // Counts on config.toml being the only other entry in the folder.
    const auto temporaries = [&] {
        std::vector<std::string> names = entries(root_);
        std::erase(names, "config.toml");
        return names;
    };
    std::ofstream(path("config.toml")) << "old";

    const Writer killed = start("killed");
    ASSERT_TRUE(waitStopped(killed));
    const std::vector<std::string> left = temporaries();
    ASSERT_EQ(left.size(), 1u);
    ::kill(killed.pid, SIGKILL);
    int status = 0;
    // Waiting makes sure the process is gone, and its lock with it, before the sweep runs.
    ASSERT_EQ(::waitpid(killed.pid, &status, 0), killed.pid);
    const Writer running = start("running");
    ASSERT_TRUE(waitStopped(running));
    const std::vector<std::string> both = temporaries();
    ASSERT_EQ(both.size(), 2u);

    AtomicFile::sweep(path("config.toml"));
    // What should remain is the running writer's file: both names without the one seen before the
    // second writer started.
    std::vector<std::string> own = both;
    std::erase(own, left.front());
    EXPECT_EQ(temporaries(), own);
    EXPECT_EQ(read(path("config.toml")), "old");

    // Releases the callback; the wait that follows makes sure the rename is done before the file
    // is read.
    ASSERT_EQ(::write(running.go, "g", 1), 1);
    ASSERT_EQ(::waitpid(running.pid, &status, 0), running.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read(path("config.toml")), "running");
    EXPECT_TRUE(temporaries().empty());
    for (const Writer& writer : {killed, running}) {
        ::close(writer.stopped);
        ::close(writer.go);
    }
}
}  // namespace
}  // namespace qb
