// The built tool without a running app: it runs each command itself on config.toml.
#include <chrono>

#include "CliFixture.h"
#include "core/base/QuillbayVersion.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandParser.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/HelpText.h"
#include "core/config/ConfigFile.h"
#include "core/json/JSONValue.h"

namespace qb::test {
namespace {

// Runs the built program with no app to talk to and checks its output, exit status and effect on
// the configuration file. Expected results are either written out or come from routed(), which
// sends the same arguments through the parser and router inside the test process and returns the
// output with the resulting text. Comparing the two shows that the program adds only a line end to
// the router's message and saves the router's text unchanged. Most tests write a configuration
// first, run one or more commands in order, and then read the file back.
const std::string helpLine = HelpText::render(GeneralConfig{}) + "\n";

// A configuration with one web app, Mail, and one app hotkey.
const std::string mailConfig =
    "# mine\n"
    "version = 1\n"
    "\n"
    "[apps.mail]\n"
    "name = \"Mail\"\n"
    "url = \"https://mail.example.com\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+e\" = \"com.example.editor\"\n";

// What the router itself makes of `arguments` on `text`: the reference for the tool's output.
std::pair<CommandOutput, std::string> routed(const std::vector<std::string>& arguments, std::string_view text,
                                             const std::string& home) {
    // The command works on this in-memory document, and the edited text is returned for comparison
    // rather than saved to config.toml.
    ConfigFile file(text);
    const CommandContext context(std::chrono::system_clock::now(), false, UserFolders(home), std::nullopt, "", {}, nullptr,
                                 [](const std::string&) { return false; });
    // The text has to be taken after this call, because the router edits the document it is given.
    CommandOutput output = CommandRouter::run(CommandParser::parse(arguments), file, context);
    return {output, file.text()};
}

using DirectModeTest = CliTest;

TEST_F(DirectModeTest, HelpAndVersionAreAnsweredEvenWhenTheConfigCannotBeRead) {
    // Help names the default chords when config.toml does not parse; version never reads it.
    writeFile(configPath(), "not [toml");
    // Has no line end of its own: in JSON the help text appears twice, as message and as result,
    // and the line end follows the closing brace.
    const std::string quotedHelp = quoteJSON(HelpText::render(GeneralConfig{}));
    const struct {
        std::vector<std::string> arguments;
        std::string stdout;
    } cases[] = {
        {{}, helpLine},
        {{"help", "app", "add"}, helpLine},
        {{"app", "add", "https://example.com", "--help"}, helpLine},
        {{"--version"}, "1.0.2\n"},
        {{"version"}, "1.0.2\n"},
        {{"--json", "version"}, R"({"exitCode":0,"message":"1.0.2","ok":true,"result":"1.0.2"})" "\n"},
        {{"--json"}, "{\"exitCode\":0,\"message\":" + quotedHelp + ",\"ok\":true,\"result\":" + quotedHelp + "}\n"},
    };
    for (const auto& example : cases) {
        // ok() also requires an empty standard error, so the broken file must not even cause a
        // warning.
        EXPECT_EQ(run(example.arguments), ok(example.stdout)) << testing::PrintToString(example.arguments);
    }
    // Ties the literals above to the constant, so a new version number has to be changed in both
    // places.
    EXPECT_EQ(QuillbayVersion::current, "1.0.2");
}

TEST_F(DirectModeTest, TheToolSpeaksOfThisDesktopWithItsKeyNames) {
    writeFile(configPath(), mailConfig);
    std::string said;
    // The order matters: the first doctor sees only the written file, the second also the chords
    // bound in between, Super+Space among them.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"help"},
                                               {"doctor"},
                                               {"hotkey", "list"},
                                               {"app", "list"},
                                               {"hotkey", "set", "ctrl+opt+y", "My Editor"},
                                               {"hotkey", "set", "cmd+space", "com.example.editor"},
                                               {"hotkey", "set", "opt+cmd+k", "com.example.editor"},
                                               {"doctor"},
                                               {"ping"}}) {
        const ToolResult result = run(arguments);
        // Both streams are collected and the exit status is ignored, since some commands, such as
        // ping, are meant to fail here.
        said += result.stdout + result.stderr;
    }
    // Names and key symbols of macOS, which must not appear in any of the collected text.
    for (const char* word : {"macOS", "menu bar", "menu-bar", "Dock", "Finder", "\u2303", "\u2325", "\u2318"}) {
        EXPECT_EQ(said.find(word), std::string::npos) << word << " in:\n" << said;
    }
    // Given as opt+cmd+k, shown as Alt+Super+K: opt becomes Alt and cmd becomes Super.
    EXPECT_NE(said.find("Alt+Super+K \u2192 com.example.editor"), std::string::npos) << said;
    // The other desktop's system chords are no one's here: Super+Space is bound, and doctor does
    // not call it held.
    EXPECT_NE(said.find("Super+Space \u2192 com.example.editor"), std::string::npos) << said;
    EXPECT_EQ(said.find("Your desktop uses this chord"), std::string::npos) << said;
    EXPECT_NE(said.find("[warn] tray-app: Quillbay is not running"), std::string::npos) << said;
}

TEST_F(DirectModeTest, HelpNamesTheChordsOfTheConfigFile) {
    // A chord set in the file has to reach the help text, so ctrl+shift+space shows up there as
    // Ctrl+Shift+Space.
    writeFile(configPath(), "[general]\narrange_layer_hotkey = \"ctrl+shift+space\"\n");
    const std::string help = run({"help"}).stdout;
    EXPECT_NE(help.find("Tile chords work any time. Ctrl+Shift+Space turns the arrange layer on.\n"), std::string::npos)
        << help;
    const std::string other = path("other.toml");
    writeFile(other, "[tile_hotkeys]\nfill = \"ctrl+opt+shift+f\"\n");
    // The chord comes from the file named by --config, not from the config.toml written above.
    EXPECT_NE(run({"--config", other, "help"}).stdout.find("  Fill the screen: Ctrl+Alt+Shift+F.\n"), std::string::npos);
}

TEST_F(DirectModeTest, FailuresGoToStandardErrorWithTheirStatus) {
    // Several cases depend on this content: ctrl+opt+e must be taken for the conflict, and Mail
    // must exist for its removal to get as far as asking for --yes.
    writeFile(configPath(), mailConfig);
    // The statuses fall into groups: 1 for arguments that are refused, 3 for commands that need
    // the running app, 5 for unknown names, 6 for a chord in use and 7 for a missing confirmation.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string stderr;
    } cases[] = {
        {{"bogus"}, 1, "Unknown command bogus. Try quillbay help.\n"},
        {{"--timeout", "0"}, 1, "--timeout needs a positive number of seconds.\n"},
        {{"tile", "Safari"}, 1, "Usage: quillbay tile <app> <tile>\n"},
        {{"hotkey", "set", "ctrl+opt+m", "com.example.mail", "--frameless"}, 1,
         "Window style is set in Settings \u203a Tiling. --frameless and --titlebar are not used.\n"},
        {{"tile", "Mail", "middle"}, 3, "Open Quillbay to move windows.\n"},
        {{"ping"}, 3, "Quillbay is not running.\n"},
        {{"layout", "apply", "Work"}, 3, "Open Quillbay to apply a layout.\n"},
        {{"app", "remove", "Nope", "--yes"}, 5, "No web app named Nope.\n"},
        {{"rule", "remove", "Nope", "--yes"}, 5, "No rule for Nope.\n"},
        {{"hotkey", "set", "ctrl+opt+e", "Mail"}, 6, "Ctrl+Alt+E is already used.\n"},
        {{"app", "remove", "Mail"}, 7, "Pass --yes to confirm.\n"},
    };
    for (const auto& example : cases) {
        const ToolResult result = run(example.arguments);
        // Conflict texts belong to the router; only their status and stream are fixed here.
        if (example.exitCode == 6) {
            EXPECT_EQ(result.exitCode, 6);
            EXPECT_EQ(result.stdout, "");
            // Only the line end is the tool's own; the message is whatever the router says for the
            // same arguments and text.
            EXPECT_EQ(result.stderr, routed(example.arguments, mailConfig, home()).first.message + "\n");
            continue;
        }
        EXPECT_EQ(result, failed(example.exitCode, example.stderr)) << testing::PrintToString(example.arguments);
    }
    // Checked once after the loop, which is enough: a change made by any of the failed commands
    // would still be visible.
    EXPECT_EQ(readFile(configPath()), mailConfig);
}

TEST_F(DirectModeTest, JsonPutsTheSortedObjectOnStandardOutputAndTheMessageOnStandardError) {
    writeFile(configPath(), mailConfig);
    // Spelled out instead of using failed(), because with --json a failing command fills both
    // streams.
    EXPECT_EQ(run({"--json", "app", "remove", "Mail"}),
              (ToolResult{7, R"({"exitCode":7,"message":"Pass --yes to confirm.","ok":false,"result":{"code":"cancelled"}})" "\n",
                          "Pass --yes to confirm.\n"}));
    // The option also works after the command. Inside the raw string \t is two characters, the
    // JSON escape, whereas the plain listing prints a real tab.
    EXPECT_EQ(run({"app", "list", "--json"}),
              ok(R"({"exitCode":0,"message":"Mail\thttps://mail.example.com","ok":true,"result":{"apps":[{"bundleIdentifier":"app.quillbay.web.mail","hotkey":null,"name":"Mail","slug":"mail","tile":null,"url":"https://mail.example.com"}]}})" "\n"));
    // An empty list is a success, and its notice goes to standard output.
    EXPECT_EQ(run({"layout", "list"}), ok("No layouts yet.\n"));
    // An empty message still ends its line.
    writeFile(path("empty.toml"), "");
    // The file has no text at all, so the single line end is the one the tool adds to its message.
    EXPECT_EQ(run({"--config", path("empty.toml"), "config", "show"}), ok("\n"));
    // config show prints the text as writers leave it: line ends, spacing and quotes normalised.
    writeFile(path("crlf.toml"), "# note\r\n[general]\r\ntile_gap=8\r\n\"leader_key\" = \"\"\r");
    // The input mixes CRLF with a lone CR at the end, and each becomes one LF. tile_gap=8 gains
    // spaces and "leader_key" loses its quotes. The second line end at the close is again the
    // tool's own.
    EXPECT_EQ(run({"--config", path("crlf.toml"), "config", "show"}),
              ok("# note\n[general]\ntile_gap = 8\nleader_key = \"\"\n\n"));
}

TEST_F(DirectModeTest, StandardOutputIsWrittenBeforeStandardError) {
    ToolOptions merged = options();
    // Both streams arrive in result.stdout in the order they were written, which two separate
    // captures could not show.
    merged.mergeStandardError = true;
    const ToolResult result = run({"ping", "--json"}, merged);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stdout,
              R"({"exitCode":3,"message":"Quillbay is not running.","ok":false,"result":{"code":"unavailable"}})"
              "\nQuillbay is not running.\n");
}

TEST_F(DirectModeTest, AReaderThatWentAwayDoesNotKillTheTool) {
    ToolOptions gone = options();
    // Writing to a pipe that nobody reads raises SIGPIPE, which ends a process by default. The
    // tool has to finish with its usual status instead.
    gone.readerGone = true;
    EXPECT_EQ(run({"help"}, gone), ok(""));
    // Standard error is still read, so the message and status 3 must come through.
    EXPECT_EQ(run({"ping"}, gone), failed(3, "Quillbay is not running.\n"));
}

TEST_F(DirectModeTest, ReadOnlyCommandsWriteNoFileAndChangesCreateItFromTheDefault) {
    const ToolResult shown = run({"config", "show"});
    // With no file present the built-in default text is shown, and showing it must not save it.
    EXPECT_EQ(shown, ok(std::string(ConfigFile::defaultText()) + "\n"));
    EXPECT_EQ(run({"hotkey", "list"}), ok("No hotkeys yet.\n"));
    EXPECT_EQ(run({"doctor"}).exitCode, 0);
    EXPECT_FALSE(exists(configPath()));
    // Not even the folder may appear, which also rules out a lock file made by a reading command.
    EXPECT_FALSE(exists(QuillbayPaths::configDirectory(UserFolders(home()))));

    const std::vector<std::string> set{"hotkey", "set", "ctrl+opt+m", "com.example.mail"};
    // A missing file is edited as if it held the default text, so that text is the starting point
    // of the reference.
    const auto [output, text] = routed(set, ConfigFile::defaultText(), home());
    // The reference has to succeed, or the checks below would compare the tool with a failure.
    ASSERT_EQ(output.exitCode, 0);
    EXPECT_EQ(run(set), ok(output.message + "\n"));
    EXPECT_EQ(readFile(configPath()), text);
    // Guards the previous check: if the command changed nothing, equal texts would prove little.
    EXPECT_NE(text, ConfigFile::defaultText());
    // The new file is readable by others, unlike the lock file beside a configuration, which has
    // mode 0600.
    EXPECT_EQ(std::filesystem::status(configPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST_F(DirectModeTest, TheFileIsReplacedOnlyWhenItsTextChanges) {
    writeFile(configPath(), mailConfig);
    // The inode number tells a replaced file from an untouched one even when the text is the same.
    const ino_t original = inodeOf(configPath());
    const std::vector<std::string> set{"hotkey", "set", "ctrl+opt+m", "com.example.mail"};

    EXPECT_EQ(run({"config", "show"}).exitCode, 0);
    // A command that changes things but fails, here on a chord nobody set, must leave the file
    // alone too.
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+opt+x", "--yes"}).exitCode, 5);
    EXPECT_EQ(inodeOf(configPath()), original);

    EXPECT_EQ(run(set).exitCode, 0);
    const ino_t afterSet = inodeOf(configPath());
    EXPECT_NE(afterSet, original);  // an atomic write replaces the file
    EXPECT_EQ(readFile(configPath()), routed(set, mailConfig, home()).second);

    EXPECT_EQ(run(set).exitCode, 0);  // the same chord again changes no text
    // Another replacement would show here: the new file is written while the old one still exists,
    // so the two cannot share a number.
    EXPECT_EQ(inodeOf(configPath()), afterSet);
}

// Without the app the tool still knows the installed apps: those of $XDG_DATA_HOME (here
// $HOME/.local/share) and the system's, by desktop-file id, window class or Name.
TEST_F(DirectModeTest, AppsAreNamedByTheirLinuxNamesWithoutTheApp) {
    writeFile(configPath(), mailConfig);
    std::filesystem::create_directories(path(".local/share/applications"));
    // Gives one app three names: the id org.example.Notes from the file name, Notes Plus from Name
    // and NotesWin from the window class. Whichever is typed, the id is what gets stored.
    writeFile(path(".local/share/applications/org.example.Notes.desktop"),
              "[Desktop Entry]\nType=Application\nName=Notes Plus\nExec=notes\nStartupWMClass=NotesWin\n");
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+shift+n", "Notes Plus"}), ok("Ctrl+Alt+Shift+N \u2192 org.example.Notes\n"));
    // Found by its window class, typed in lower case.
    EXPECT_EQ(run({"rule", "add", "noteswin", "--tile", "left-half"}), ok("org.example.Notes opens on left-half.\n"));
    // Relies on the XTerm desktop entry being installed on the machine that runs the test.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+x", "XTerm"}).exitCode, 0);  // Debian's entry
    // The rule was added between the two hotkeys, yet the second hotkey still goes into the
    // [hotkeys] table ahead of it. The rule's table name is the id in lower case with hyphens for
    // dots.
    EXPECT_EQ(readFile(configPath()), mailConfig +
                                          "\"ctrl+opt+shift+n\" = { bundle = \"org.example.Notes\" }\n"
                                          "\"ctrl+opt+x\" = { bundle = \"debian-xterm\" }\n"
                                          "\n[rules.org-example-notes]\nbundle = \"org.example.Notes\"\n"
                                          "tile = \"left-half\"\n");
}

TEST_F(DirectModeTest, IcuIsLoadedOnlyWhenTextOutsideAsciiNeedsIt) {
    // The bytes C3 A9 are é in UTF-8. The name is in the file for the whole test, so merely
    // reading or listing it must not load ICU.
    writeFile(configPath(), mailConfig +
                                "\n[apps.cafe]\n"
                                "name = \"Caf\xC3\xA9\"\n"
                                "url = \"https://cafe.example.com\"\n"
                                "bundle_id = \"app.quillbay.web.cafe\"\n");
    // The dynamic loader names every library it loads on standard error.
    ToolOptions traced = options();
    // Added to the normal environment, so HOME still points at the temporary folder. From here on
    // standard error is full of loader lines and cannot be compared as a whole.
    traced.environment.push_back("LD_DEBUG=files");
    const auto loadsIcu = [](const ToolResult& result) { return result.stderr.find("libicuuc") != std::string::npos; };

    // None of these needs Unicode rules: the listings compare no names, and "mail" matches "Mail"
    // by ASCII letters alone.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"config", "show"}, {"app", "list"}, {"hotkey", "list"}, {"--json", "config", "show"},
             {"hotkey", "set", "ctrl+opt+m", "mail"}}) {
        const ToolResult result = run(arguments, traced);
        EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(arguments);
        EXPECT_FALSE(loadsIcu(result)) << testing::PrintToString(arguments);
    }

    // "CAF\u00C9" names Caf\u00E9 only under Unicode case folding.
    const std::vector<std::string> set{"hotkey", "set", "ctrl+opt+c", "CAF\xC3\x89"};
    // Read again because the loop above has already added a hotkey, so the text written at the
    // start is no longer the right reference.
    const std::string before = readFile(configPath());
    const auto [output, text] = routed(set, before, home());
    ASSERT_EQ(output.exitCode, 0) << output.message;
    const ToolResult result = run(set, traced);
    EXPECT_EQ(result.exitCode, 0);
    // Standard output alone is compared, as the loader writes its trace to the other stream.
    EXPECT_EQ(result.stdout, output.message + "\n");
    // Proves the trace works: without a positive case the checks in the loop would pass even if
    // the library never showed up by that name.
    EXPECT_TRUE(loadsIcu(result));
    EXPECT_EQ(readFile(configPath()), text);
    EXPECT_NE(text.find("hotkey = \"ctrl+opt+c\""), std::string::npos);
}

TEST_F(DirectModeTest, ARemovingCommandThatFailsHalfWayWritesNothing) {
    writeFile(configPath(), mailConfig);
    // A file where the bundle folder should be: the app leaves the document, then the bundle
    // removal refuses, so the command fails with the document already changed.
    writeFile(QuillbayPaths::appsDirectory(UserFolders(home())) + "/Mail.app", "not a bundle");
    // --yes is given, so the command gets past the confirmation and fails on the bundle itself.
    const ToolResult result = run({"app", "remove", "Mail", "--yes"});
    EXPECT_EQ(result.exitCode, 8);
    EXPECT_EQ(result.stdout, "");
    // Only the presence of a message is required, not its wording.
    EXPECT_FALSE(result.stderr.empty());
    // The changed document is dropped rather than saved, so Mail is still configured and the same
    // command can be run again.
    EXPECT_EQ(readFile(configPath()), mailConfig);

    // With nothing at the bundle's place the removal goes through, so a missing bundle is no
    // error.
    std::filesystem::remove(QuillbayPaths::appsDirectory(UserFolders(home())) + "/Mail.app");
    EXPECT_EQ(run({"app", "remove", "Mail", "--yes"}), ok("Removed Mail.\n"));
    EXPECT_EQ(readFile(configPath()), routed({"app", "remove", "Mail", "--yes"}, mailConfig, home()).second);
}

TEST_F(DirectModeTest, ConfigOptionRunsOnThatFile) {
    const std::string other = path("elsewhere/other.toml");
    writeFile(other, mailConfig);
    EXPECT_EQ(run({"--config", other, "app", "list"}), ok("Mail\thttps://mail.example.com\n"));
    // Here the option stands after the command and takes its value after an equals sign; the line
    // above uses two separate arguments.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "Mail", "--config=" + other}).exitCode, 0);
    EXPECT_NE(readFile(other), mailConfig);
    // The default configuration stays absent, although one of the commands made a change.
    EXPECT_FALSE(exists(configPath()));

    // Relative to the tool's working folder.
    ToolOptions inElsewhere = options();
    inElsewhere.workingDirectory = path("elsewhere");
    // Reads back the hotkey set above for Mail. The web app's chord is listed ahead of the entry
    // in [hotkeys].
    EXPECT_EQ(run({"--config", "other.toml", "hotkey", "list"}, inElsewhere),
              ok("ctrl+opt+m\tapp.quillbay.web.mail\nctrl+opt+e\tcom.example.editor\n"));
    // The folder new does not exist yet, so the tool has to create it below its working folder
    // before it can save.
    EXPECT_EQ(run({"--config", "new/new.toml", "hotkey", "set", "ctrl+opt+m", "com.example.mail"}, inElsewhere).exitCode, 0);
    EXPECT_TRUE(exists(path("elsewhere/new/new.toml")));
}

TEST_F(DirectModeTest, UnreadableAndUnwritableFilesEndWithStatusTwo) {
    const std::string badBytes = path("bad.toml");
    // The byte FF never occurs in valid UTF-8. It sits in a comment, so the file is refused for
    // its encoding and not for its TOML.
    writeFile(badBytes, "version = 1\n# \xff\n");
    EXPECT_EQ(run({"--config", badBytes, "config", "show"}), failed(2, "Could not read " + badBytes + ".\n"));

    const std::string folder = path("folder.toml");
    std::filesystem::create_directories(folder);
    // A folder at that path is a read error, not a missing file that would give an empty list.
    EXPECT_EQ(run({"--config", folder, "app", "list"}), failed(2, "Could not read " + folder + ".\n"));

    const std::string broken = path("broken.toml");
    writeFile(broken, "version = 1\n[apps\n");
    const ToolResult syntax = run({"--config", broken, "app", "list"});
    EXPECT_EQ(syntax.exitCode, 2);
    EXPECT_TRUE(syntax.stderr.starts_with("Config line 2")) << syntax.stderr;
    // Even printing the text parses it first, so a broken file is reported and not shown.
    EXPECT_EQ(run({"--config", broken, "config", "show"}), failed(2, "Config line 2: A table header is missing ].\n"));
    EXPECT_EQ(readFile(broken), "version = 1\n[apps\n");

    // A path below a plain file reads as "no file yet" but cannot be written.
    writeFile(path("plain"), "x");
    // Its parent is the plain file written above, so no file can exist at this path and none can
    // be created.
    const std::string unwritable = path("plain/config.toml");
    // Reading falls back to the default configuration, which has no web apps. The change below
    // passes the same reading step and fails only on saving.
    EXPECT_EQ(run({"--config", unwritable, "app", "list"}), ok("No web apps yet.\n"));
    EXPECT_EQ(run({"--config", unwritable, "hotkey", "set", "ctrl+opt+m", "com.example.mail"}),
              failed(2, "Could not write " + unwritable + ".\n"));
}

TEST_F(DirectModeTest, InvalidUtf8InArgumentsIsReplaced) {
    writeFile(configPath(), mailConfig);
    // The literal is split because a hex escape takes as many hex digits as follow, and the a of
    // "ail" would become part of it. The bad byte turns into one U+FFFD.
    EXPECT_EQ(run({"app", "remove", "M\xff" "ail", "--yes"}), failed(5, "No web app named M\uFFFDail.\n"));
    EXPECT_EQ(run({"--json", "rule", "remove", "\xc3", "--yes"}).stdout,
              R"({"exitCode":5,"message":"No rule for )" "\uFFFD" R"(.","ok":false,"result":{"code":"not_found"}})" "\n");
}

TEST_F(DirectModeTest, StandardInputFromAPipeIsNotInteractive) {
    writeFile(configPath(), mailConfig);
    ToolOptions piped = options();
    // An answer that would confirm the removal if the tool asked for one. It must be ignored,
    // because a pipe is not a person at a terminal.
    piped.standardInput = "y\n";
    EXPECT_EQ(run({"app", "remove", "Mail"}, piped), failed(7, "Pass --yes to confirm.\n"));
    EXPECT_EQ(readFile(configPath()), mailConfig);
}

TEST_F(DirectModeTest, RelativeSkillFoldersAreTakenFromTheWorkingFolder) {
    std::filesystem::create_directories(path("work/agents"));
    ToolOptions inWork = options();
    inWork.workingDirectory = path("work");
    const std::string absolute = path("work/agents");
    // The message has the full path without the "./", so the argument is joined to the working
    // folder and tidied first.
    EXPECT_EQ(run({"skill", "install", "./agents"}, inWork), ok("Installed the Quillbay skill in " + absolute + ".\n"));
    EXPECT_TRUE(exists(absolute + "/quillbay/SKILL.md"));
    // The configuration keeps the absolute folder, so the entry does not depend on where later
    // commands are run.
    EXPECT_NE(readFile(configPath()).find(absolute), std::string::npos);
    // Written without "./" this time, yet it must resolve to the same folder as the one installed.
    EXPECT_EQ(run({"skill", "uninstall", "agents", "--yes"}, inWork),
              ok("Removed the Quillbay skill from " + absolute + ".\n"));
    EXPECT_FALSE(exists(absolute + "/quillbay/SKILL.md"));
}

}  // namespace
}  // namespace qb::test
