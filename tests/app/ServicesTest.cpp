// The app's small services: the agent launcher's script and terminal choice, the command-line
// link, and where the shipped programs are found.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AgentLauncher.h"
#include "app/AppLocations.h"
#include "app/CLILink.h"
#include "app/QuietSession.h"
#include "core/base/QuillbayError.h"
#include "platform/sim/SimPrograms.h"

namespace qb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, so a
// missing file shows up as a failed comparison in the test that asked for it.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first, then replaces whatever the file held. The stream is a temporary,
// so it is flushed and closed at the end of its statement, before the mode is set. The mode is set
// separately because a stream creates files with a mode that depends on the umask.
void put(const std::string& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// Gives each test a fresh home folder under /tmp, since gtest builds a new fixture object for each
// test. Paths in the tests are built from home, which keeps them away from the real user's files.
class TempHome : public ::testing::Test {
protected:
    TempHome() {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qb-services-XXXXXX";
        if (::mkdtemp(pattern)) home = pattern;
    }
    ~TempHome() override {
        // The error_code overloads report failure without throwing, which a destructor must not
        // do. Cleanup problems therefore do not change a test's result.
        std::error_code ignored;
        // Gives the owner full rights again first, because entries cannot be removed from a folder
        // that is not writable.
        fs::permissions(home, fs::perms::owner_all, ignored);
        fs::remove_all(home, ignored);
    }
    std::string home;
};

class AgentLauncherTest : public TempHome {
protected:
    std::string script() const { return home + "/.local/share/quillbay/agent.command"; }
    // Stands in for the installed programs: onPath maps a program name to its full path,
    // desktopEntries maps an application id to its command words, spawned records what was
    // started, and spawnSucceeds set to false makes a start fail.
    sim::SimPrograms programs;
};

TEST_F(AgentLauncherTest, WritesTheScriptAndRunsItInTheChosenTerminal) {
    programs.onPath = {{"gnome-terminal", "/usr/bin/gnome-terminal"}, {"x-terminal-emulator", "/usr/bin/x-terminal-emulator"}};
    AgentLauncher::launch({"agent", "--resume", "it's"}, "org.gnome.Terminal", UserFolders(home), programs);
    // Each word is wrapped in single quotes. A quote inside a word closes the quoting, adds the
    // quote in double quotes and opens it again, so it's becomes 'it'"'"'s' and the shell reads
    // one word. The script stops if it cannot enter the folder, and exec lets the agent take the
    // shell's place.
    EXPECT_EQ(slurp(script()), "#!/bin/sh\ncd -- '" + home +
                                   "/.config/quillbay' || exit 1\nexec 'agent' '--resume' 'it'\"'\"'s'");
    // The mask drops the file type bits and keeps the permissions plus the setuid, setgid and
    // sticky bits, so the check also proves that none of those three is set.
    struct stat status {};
    ASSERT_EQ(::stat(script().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755U);
    // The test did not make this folder, so launch did. Without it the script's cd would fail and
    // the agent would not start.
    EXPECT_TRUE(fs::is_directory(home + "/.config/quillbay"));
    // Titled after the agent, not the script.
    EXPECT_THAT(programs.spawned,
                ElementsAre(std::vector<std::string>{"/usr/bin/gnome-terminal", "--title=agent", "--", script()}));

    // Replaced, not appended to.
    AgentLauncher::launch({"other"}, "org.gnome.Terminal", UserFolders(home), programs);
    // The second command is shorter than the first, so any text left over from the earlier script
    // would show at the end.
    EXPECT_EQ(slurp(script()), "#!/bin/sh\ncd -- '" + home + "/.config/quillbay' || exit 1\nexec 'other'");
}

TEST_F(AgentLauncherTest, TerminalsAreLookedUpNeverRunAsText) {
    // The paths differ in their folders, so an expected command can come only from this lookup and
    // not from a path built out of the terminal's name.
    programs.onPath = {{"x-terminal-emulator", "/usr/bin/x-terminal-emulator"},
                       {"kitty", "/opt/kitty/bin/kitty"},
                       {"tilix", "/usr/bin/tilix"}};
    programs.desktopEntries = {{"org.example.Term", {"/opt/term/bin/term", "--new-window"}}};
    struct Case {
        const char* terminal;
        std::vector<std::string> command;
    };
    // A choice is matched as a whole to a program name, the program is looked up, and the words
    // that must stand before a command are added. For Tilix that gives /usr/bin/tilix and -e,
    // while kitty takes the command directly. A desktop entry keeps its own words and gets -e
    // after them.
    const Case cases[] = {
        {"net.kovidgoyal.kitty", {"/opt/kitty/bin/kitty"}},
        {"kitty", {"/opt/kitty/bin/kitty"}},
        {"com.gexperts.Tilix", {"/usr/bin/tilix", "-e"}},
        {"org.example.Term", {"/opt/term/bin/term", "--new-window", "-e"}},
        // Known, but its program is not installed; unknown; empty; shell text: the default.
        {"org.alacritty", {"/usr/bin/x-terminal-emulator", "-e"}},
        {"com.apple.Terminal", {"/usr/bin/x-terminal-emulator", "-e"}},
        {"", {"/usr/bin/x-terminal-emulator", "-e"}},
        {"xterm; rm -rf ~", {"/usr/bin/x-terminal-emulator", "-e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        EXPECT_EQ(AgentLauncher::terminalCommand(c.terminal, programs), c.command);
    }
    // With the default terminal gone, an empty choice falls back to another installed one. Tilix
    // is removed as well, so the expected answer does not depend on the order in which the known
    // terminals are tried.
    programs.onPath.erase("x-terminal-emulator");
    programs.onPath.erase("tilix");
    EXPECT_EQ(AgentLauncher::terminalCommand("", programs), (std::vector<std::string>{"/opt/kitty/bin/kitty"}));
}

// Regression: the agent's terminal was titled "agent.command". Each terminal takes the title its
// own way, before the words that end its options; one that takes none gets none.
TEST_F(AgentLauncherTest, TheTerminalIsTitledAfterTheAgentItsOwnWay) {
    struct Case {
        const char* terminal;
        const char* program;
        std::vector<std::string> command;
    };
    // The title is the last part of the agent's path, so /usr/local/bin/claude gives claude. The
    // rows for wezterm and konsole expect no title words at all.
    const Case cases[] = {
        {"x-terminal-emulator", "x-terminal-emulator", {"/bin/x-terminal-emulator", "-T", "claude", "-e"}},
        {"xterm", "xterm", {"/bin/xterm", "-T", "claude", "-e"}},
        {"org.gnome.Terminal", "gnome-terminal", {"/bin/gnome-terminal", "--title=claude", "--"}},
        {"kitty", "kitty", {"/bin/kitty", "--title", "claude"}},
        {"com.github.wez.wezterm", "wezterm", {"/bin/wezterm", "start", "--"}},
        {"org.kde.konsole", "konsole", {"/bin/konsole", "-e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        // Only this row's program is installed, so a wrong lookup cannot be hidden by a fallback
        // to another terminal.
        programs.onPath = {{c.program, std::string("/bin/") + c.program}};
        programs.spawned.clear();
        AgentLauncher::launch({"/usr/local/bin/claude", "--resume"}, c.terminal, UserFolders(home), programs);
        std::vector<std::string> command = c.command;
        // The script's path is the last word, after the -e or -- where the terminal has one.
        command.push_back(script());
        EXPECT_THAT(programs.spawned, ElementsAre(command));
    }
    // A terminal known only by its desktop entry is started as the entry says, untitled.
    programs.desktopEntries = {{"org.example.Term", {"/opt/term/bin/term"}}};
    // onPath still holds konsole from the last row, so the command expected below has to come from
    // the desktop entry and not from a fallback.
    programs.spawned.clear();
    AgentLauncher::launch({"codex"}, "org.example.Term", UserFolders(home), programs);
    EXPECT_THAT(programs.spawned, ElementsAre(std::vector<std::string>{"/opt/term/bin/term", "-e", script()}));
}

TEST_F(AgentLauncherTest, Failures) {
    try {
        AgentLauncher::launch({}, "", UserFolders(home), programs);
        FAIL() << "an empty command launched";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "Set an agent command in Settings.");
        EXPECT_EQ(error.exitCode, 8);
    }
    // An empty command is refused before the script is written, so no trace of the attempt is
    // left.
    EXPECT_FALSE(fs::exists(script()));

    try {
        AgentLauncher::launch({"agent"}, "", UserFolders(home), programs);  // no terminal installed
        FAIL() << "launched without a terminal";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "Quillbay could not find a terminal app.");
    }

    // The terminal can now be found, which leaves the start itself as the step that fails.
    programs.onPath = {{"xterm", "/usr/bin/xterm"}};
    programs.spawnSucceeds = false;
    try {
        AgentLauncher::launch({"agent"}, "xterm", UserFolders(home), programs);
        FAIL() << "a failed start was reported as success";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "Quillbay could not start the terminal.");
    }

    // The script cannot be written: nothing starts.
    programs.spawned.clear();
    // The script's folder has to go before a plain file can take its name.
    fs::remove_all(home + "/.local/share/quillbay");
    put(home + "/.local/share/quillbay", "a file where the folder belongs");
    // The filesystem error leaves launch as it is, not turned into a QuillbayError. spawnSucceeds
    // is still false, so a QuillbayError here would mean that the terminal was tried before the
    // script was written.
    EXPECT_THROW(AgentLauncher::launch({"agent"}, "xterm", UserFolders(home), programs), fs::filesystem_error);
    EXPECT_THAT(programs.spawned, IsEmpty());
}

class CLILinkTest : public TempHome {
protected:
    std::string tool() const { return home + "/Quillbay.app/Contents/MacOS/quillbay-cli"; }
    // The parent folder does not exist at first, so install has to make it before it can link
    // there.
    std::string first() const { return home + "/usr-local-bin/quillbay"; }
    std::string second() const { return home + "/.local/bin/quillbay"; }
    // The order of the list is the order of preference: second() is used when first() cannot be.
    // The result is a sentence for the user, for failures too, so the tests compare text and
    // expect no exception.
    std::string link() { return CLILink::install(std::optional(tool()), {first(), second()}); }
    // Reads the link itself without following it. It throws when the path is not a link, which
    // fails the test.
    static std::string target(const std::string& path) { return fs::read_symlink(path).string(); }
};

TEST_F(CLILinkTest, LinksAtTheFirstPathReplacingOnlyOldLinks) {
    put(tool(), "tool", fs::perms(0755));
    EXPECT_EQ(link(), "Linked quillbay at " + first());
    EXPECT_EQ(target(first()), tool());

    // A dangling link of an older install is replaced.
    fs::remove(first());
    // The target does not exist, so a check that follows links would report nothing here although
    // the name is taken. Install has to look at the link itself to replace it.
    fs::create_symlink(home + "/gone/quillbay-cli", first());
    EXPECT_EQ(link(), "Linked quillbay at " + first());
    EXPECT_EQ(target(first()), tool());
    EXPECT_TRUE(CLILink::symbolic(first()));
}

TEST_F(CLILinkTest, SomeoneElsesFileOrFolderIsLeftAloneAndTheNextPathTried) {
    put(tool(), "tool", fs::perms(0755));
    put(first(), "#!/bin/sh\necho mine\n", fs::perms(0755));
    EXPECT_EQ(link(), "Linked quillbay at " + second());
    EXPECT_EQ(slurp(first()), "#!/bin/sh\necho mine\n");
    EXPECT_FALSE(CLILink::symbolic(first()));
    EXPECT_EQ(target(second()), tool());

    // The same rule for a folder: it is neither replaced nor filled. The second link is removed as
    // well, so the next answer proves that a new one was made.
    fs::remove(first());
    fs::create_directories(first());
    fs::remove(second());
    EXPECT_EQ(link(), "Linked quillbay at " + second());
    EXPECT_TRUE(fs::is_directory(first()));
    // Told the home folder, the answer shows it as "~".
    EXPECT_EQ(CLILink::install(std::optional(tool()), {first(), second()}, home),
              "Linked quillbay at ~/.local/bin/quillbay");
}

TEST_F(CLILinkTest, ReportsAMissingToolAndPathsThatAllFail) {
    EXPECT_EQ(CLILink::install(std::nullopt, {first(), second()}), "The quillbay command is not in this build.");
    // Without a tool to link, install stops before it makes any folder.
    EXPECT_FALSE(fs::exists(home + "/usr-local-bin"));
    put(tool(), "tool", fs::perms(0755));
    // Both paths fail, for different reasons: the first has a file where its parent folder
    // belongs, the second is already someone's own file.
    put(home + "/usr-local-bin", "a file where the folder belongs");
    put(second(), "someone's own quillbay");
    EXPECT_EQ(link(), "Could not link quillbay. Copy the command into a directory on your PATH.");
    EXPECT_EQ(slurp(second()), "someone's own quillbay");
    // A path where nothing exists is answered with false, not with an exception.
    EXPECT_FALSE(CLILink::symbolic(home + "/nothing-here"));
}

class AppLocationsTest : public TempHome {};

TEST_F(AppLocationsTest, ProgramsAreFoundInsideOrBesideTheBundle) {
    // Inside a bundle the answer is three levels above the program. Elsewhere it is the program's
    // own folder, and that also holds for /Contents/MacOS/QuillbayMenu, where no bundle name
    // stands before Contents.
    EXPECT_EQ(AppLocations::bundleOf("/opt/Quillbay.app/Contents/MacOS/QuillbayMenu"), "/opt/Quillbay.app");
    EXPECT_EQ(AppLocations::bundleOf("/build/src/tray/QuillbayMenu"), "/build/src/tray");
    EXPECT_EQ(AppLocations::bundleOf("/Contents/MacOS/QuillbayMenu"), "/Contents/MacOS");

    // The program itself is not created; its path alone decides where the search goes.
    const std::string program = home + "/Quillbay.app/Contents/MacOS/QuillbayMenu";
    EXPECT_EQ(AppLocations::hostBinary(program), std::nullopt);
    EXPECT_EQ(AppLocations::commandBinary(program), std::nullopt);

    // These two lie in home, beside Quillbay.app. The command is called quillbay here but
    // quillbay-cli inside the bundle.
    put(home + "/QuillbayWebHost", "host", fs::perms(0755));
    put(home + "/quillbay", "tool", fs::perms(0755));
    EXPECT_EQ(AppLocations::hostBinary(program), home + "/QuillbayWebHost");
    EXPECT_EQ(AppLocations::commandBinary(program), home + "/quillbay");

    // A host inside the bundle without the execute bit is passed over, and the one beside the
    // bundle is still used. The command inside is executable, so it wins over the one beside.
    put(home + "/Quillbay.app/Contents/MacOS/QuillbayWebHost", "host", fs::perms(0644));  // not executable
    put(home + "/Quillbay.app/Contents/MacOS/quillbay-cli", "tool", fs::perms(0755));
    EXPECT_EQ(AppLocations::hostBinary(program), home + "/QuillbayWebHost");
    EXPECT_EQ(AppLocations::commandBinary(program), home + "/Quillbay.app/Contents/MacOS/quillbay-cli");
}

// Two of the inputs are well-formed addresses with another scheme and two are no addresses at all.
// The file address names a file that Linux systems normally have, so reading it would return bytes
// and fail the check.
TEST(QuietSessionTest, OnlyWebAddressesAreFetched) {
    for (const char* url : {"ftp://example.com/icon.png", "not a url", "", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(QuietSession::bytes(url), std::nullopt);
    }
}

}  // namespace
}  // namespace qb::test
