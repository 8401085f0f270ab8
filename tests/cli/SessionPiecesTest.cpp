// The session's own pieces, in process: path rewriting, the host-program candidates and the
// choice of mode for a socket path that cannot be used.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "StandInApp.h"
#include "cli/session/HostBinary.h"
#include "cli/session/PathArguments.h"
#include "cli/session/QuillbaySession.h"

namespace qb::test {
namespace {

using Arguments = std::vector<std::string>;

// Only the value of --icon and the folder after skill install or uninstall are joined to the
// working directory, here /w. An option's value is never read as anything else: --name swallows a
// following --icon, and --config swallows the first skill. A leading ./ is dropped while ../ is
// kept, giving /w/../up. A bare ~ and ~/ stay as given, but ~other counts as an ordinary relative
// name.
TEST(PathArgumentsTest, OnlyPathsTheGrammarReadsAreResolved) {
    const struct {
        Arguments given;
        Arguments expected;
    } cases[] = {
        {{"app", "add", "u", "--icon", "a.png"}, {"app", "add", "u", "--icon", "/w/a.png"}},
        {{"app", "add", "u", "--icon=./a.png"}, {"app", "add", "u", "--icon=/w/a.png"}},
        {{"app", "add", "u", "--icon", "/abs.png", "--icon="}, {"app", "add", "u", "--icon", "/abs.png", "--icon="}},
        {{"app", "add", "u", "--name", "--icon", "x"}, {"app", "add", "u", "--name", "--icon", "x"}},
        {{"app", "add", "u", "--icon"}, {"app", "add", "u", "--icon"}},
        {{"skill", "install", "."}, {"skill", "install", "/w"}},
        {{"--json", "skill", "uninstall", "../up", "--yes"}, {"--json", "skill", "uninstall", "/w/../up", "--yes"}},
        {{"skill", "install", "~"}, {"skill", "install", "~"}},
        {{"skill", "install", "~/.agents"}, {"skill", "install", "~/.agents"}},
        {{"skill", "install", "~other"}, {"skill", "install", "/w/~other"}},
        {{"--config", "skill", "skill", "install", "x"}, {"--config", "skill", "skill", "install", "/w/x"}},
        {{"--", "skill", "install", "x"}, {"--", "skill", "install", "/w/x"}},
        {{"skill", "paths", "x"}, {"skill", "paths", "x"}},
        {{"tile", "skill", "install"}, {"tile", "skill", "install"}},
        {{"--version", "--icon", "x"}, {"--version", "--icon", "x"}},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(PathArguments::absolute(example.given, "/w"), example.expected)
            << testing::PrintToString(example.given);
    }
    // With no working directory there is nothing to join to, so the path stays relative instead of
    // turning into /x.
    EXPECT_EQ(PathArguments::absolute({"skill", "install", "x"}, ""), (Arguments{"skill", "install", "x"}));
    EXPECT_EQ(PathArguments::resolve("x", "/"), "/x");
    // Both the ./ and the second slash go, and the folder's own final slash is not doubled.
    EXPECT_EQ(PathArguments::resolve(".//x", "/w/"), "/w/x");
}

// The order is: beside the executable, then Contents/MacOS under a root, the root itself and the
// root's parent. For a tool inside a bundle the root is the .app folder, so the first two entries
// coincide, and the duplicate is kept.
TEST(HostBinaryTest, CandidatesFollowTheExecutableAndItsBundle) {
    EXPECT_EQ(HostBinary::candidates("/opt/Quillbay.app/Contents/MacOS/quillbay-cli", "/cwd"),
              (Arguments{"/opt/Quillbay.app/Contents/MacOS/QuillbayWebHost",
                         "/opt/Quillbay.app/Contents/MacOS/QuillbayWebHost", "/opt/Quillbay.app/QuillbayWebHost",
                         "/opt/QuillbayWebHost"}));
    // Outside a bundle the executable's own folder serves as the root, so here the first and third
    // entries coincide.
    EXPECT_EQ(HostBinary::candidates("/build/cli/quillbay-cli", "/cwd"),
              (Arguments{"/build/cli/QuillbayWebHost", "/build/cli/Contents/MacOS/QuillbayWebHost",
                         "/build/cli/QuillbayWebHost", "/build/QuillbayWebHost"}));
    // With no known executable path the working directory becomes the root and the entry beside
    // the executable falls away, leaving three.
    EXPECT_EQ(HostBinary::candidates(std::nullopt, "/cwd"),
              (Arguments{"/cwd/Contents/MacOS/QuillbayWebHost", "/cwd/QuillbayWebHost", "/QuillbayWebHost"}));

    const Arguments list{"/a", "/b", "/c"};
    EXPECT_EQ(HostBinary::locate(list, [](const std::string& path) { return path == "/b"; }), "/b");
    // When no candidate passes the check, the first is returned, so the caller still gets a path,
    // but one that may not exist.
    EXPECT_EQ(HostBinary::locate(list, [](const std::string&) { return false; }), "/a");
}

using SessionTest = CliTest;

// The file name alone has 120 characters, more than a Unix socket address can hold, yet short
// enough for a file to be made. The file does exist, so the direct run comes from the length and
// not from a missing socket.
TEST_F(SessionTest, ASocketPathTooLongForAnAddressRunsTheCommandDirectly) {
    const std::string longPath = path(std::string(120, 's'));
    writeFile(longPath, "");
    QuillbaySession::Input input;
    input.arguments = {"hotkey", "set", "ctrl+opt+m", "com.example.mail"};
    input.folders = UserFolders(home());
    input.socketPath = longPath;
    const SessionResult result = QuillbaySession::run(input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stderr, "");
    EXPECT_TRUE(exists(configPath()));
}

TEST_F(SessionTest, AnInProcessControllerRunsCommandsDirectlyEvenWithASocketFile) {
    writeFile(socketPath(), "");  // would be tried first without a controller
    StandInController controller;
    QuillbaySession::Input input;
    input.folders = UserFolders(home());
    input.controller = &controller;
    input.arguments = {"tile", "com.example.editor", "left"};
    // The alias left reaches the controller as left-half, and the message uses that full name too.
    EXPECT_EQ(QuillbaySession::run(input), (SessionResult{0, "Tiled com.example.editor to left-half.\n", ""}));
    EXPECT_EQ(controller.calls, std::vector<std::string>{"snap com.example.editor left-half"});
    input.arguments = {"--json", "ping"};
    // Sorted keys, with exitCode first, mark an answer made in direct mode; replies passed on from
    // the app start with ok.
    EXPECT_EQ(QuillbaySession::run(input).stdout,
              R"({"exitCode":0,"message":"ok","ok":true,"result":{"pong":true}})" "\n");
    EXPECT_FALSE(exists(configPath()));
}

}  // namespace
}  // namespace qb::test
