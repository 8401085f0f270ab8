// The command grammar: every command with its arguments, global flags, and the usage errors
// compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandParser.h"
#include "core/cli/HelpText.h"

namespace qb {

// Failures name the command rather than dump its bytes.
void PrintTo(const Command& command, std::ostream* os) { *os << command.words(); }
// GoogleTest finds this by argument-dependent lookup, so it has to stand in qb with the type and
// not in the unnamed namespace below. The flags and the config path appear only when set, the
// timeout at all times; a plain ping prints as "--timeout 5", a space and the command's words.
void PrintTo(const Invocation& invocation, std::ostream* os) {
    *os << (invocation.json ? "--json " : "") << (invocation.yes ? "--yes " : "") << "--timeout "
        << invocation.timeout << (invocation.configPath ? " --config " + *invocation.configPath : "") << " "
        << invocation.command.words();
}

namespace {

using Args = std::vector<std::string>;

Invocation parse(const Args& args) { return CommandParser::parse(args); }

// Leaves the flags at their defaults, so a test sets only those it expects to differ.
Invocation with(Command command) {
    Invocation invocation;
    invocation.command = std::move(command);
    return invocation;
}

// The expected command is held whole, so a value that lands in the wrong field fails as surely as
// a wrong command.
struct CommandCase {
    Args args;
    Command expected;
};

TEST(CommandParserTest, ParsesEveryCommand) {
    using C = Command;
    // Words beyond those a command needs are mostly ignored, as in "version extra" or "config
    // apply now". The parser keeps values as typed: " Left-Half " stays untrimmed and max is not
    // yet turned into fill. A display number is converted, so "+2" gives 2. An option written as
    // --name= has an empty value, which is not the same as leaving it out, and the last of two
    // --name options counts. After a bare -- the word --yes is an ordinary argument and becomes
    // the app's name.
    const std::vector<CommandCase> cases = {
        {{}, C{C::Help{}}},
        {{"help", "app", "add"}, C{C::Help{}}},
        {{"--help"}, C{C::Help{}}},
        {{"-h"}, C{C::Help{}}},
        {{"version", "extra"}, C{C::Version{}}},
        {{"--version"}, C{C::Version{}}},
        {{"app", "add", "https://mail.example.com", "--name", "Mail", "--hotkey", "ctrl+opt+m", "--tile", "left",
          "--icon", "/i.png", "--css", "a{}", "--js", "x()"},
         C{C::AppAdd{"https://mail.example.com", "Mail", "ctrl+opt+m", "left", "/i.png", "a{}", "x()"}}},
        {{"app", "add", "https://x.org"}, C{C::AppAdd{"https://x.org", {}, {}, {}, {}, {}, {}}}},
        {{"app", "list"}, C{C::AppList{}}},
        {{"app", "remove", "Mail"}, C{C::AppRemove{"Mail"}}},
        {{"hotkey", "set", "ctrl+opt+m", "Mail"}, C{C::HotkeySet{"ctrl+opt+m", "Mail"}}},
        {{"hotkey", "unset", "ctrl+opt+m"}, C{C::HotkeyUnset{"ctrl+opt+m"}}},
        {{"hotkey", "list"}, C{C::HotkeyList{}}},
        {{"tile", "Safari", "left-half", "ignored"}, C{C::Tile{"Safari", "left-half", {}}}},
        {{"tile", "Safari", "left-half", "--display", "+2"}, C{C::Tile{"Safari", "left-half", 2}}},
        {{"rule", "add", "Mail", "--tile", "max", "--display", "3", "--title", "^In"},
         C{C::RuleAdd{"Mail", "max", 3, "^In"}}},
        {{"rule", "add", "Mail", "--tile", " Left-Half "}, C{C::RuleAdd{"Mail", " Left-Half ", {}, {}}}},
        {{"rule", "remove", "Mail"}, C{C::RuleRemove{"Mail"}}},
        {{"layout", "save", "Work"}, C{C::LayoutSave{"Work"}}},
        {{"layout", "apply", "Work"}, C{C::LayoutApply{"Work"}}},
        {{"layout", "list"}, C{C::LayoutList{}}},
        {{"config", "show"}, C{C::ConfigShow{}}},
        {{"config", "apply", "now"}, C{C::Apply{}}},
        {{"apply"}, C{C::Apply{}}},
        {{"doctor", "x"}, C{C::Doctor{}}},
        {{"ping"}, C{C::Ping{}}},
        {{"skill", "paths"}, C{C::SkillPaths{}}},
        {{"skill", "install", "~/.tools"}, C{C::SkillInstall{"~/.tools"}}},
        {{"skill", "uninstall", "~/.tools"}, C{C::SkillUninstall{"~/.tools"}}},
        {{"app", "list", "--display", "0"}, C{C::AppList{}}},  // display is read only by tile and rule add
        {{"app", "add", "https://x.org", "--name="}, C{C::AppAdd{"https://x.org", "", {}, {}, {}, {}, {}}}},
        {{"app", "add", "https://x.org", "--name", "A", "--name=B"}, C{C::AppAdd{"https://x.org", "B", {}, {}, {}, {}, {}}}},
        {{"--", "app", "remove", "--yes"}, C{C::AppRemove{"--yes"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Compares the command only; the flags have tests of their own below.
        EXPECT_EQ(parse(c.args).command, c.expected);
    }
}

TEST(CommandParserTest, GlobalFlagsStandAnywhere) {
    // One expected value serves both orders, which shows that the place of a flag makes no
    // difference.
    Invocation expected = with(Command{Command::AppRemove{"Mail"}});
    expected.json = true;
    expected.yes = true;
    EXPECT_EQ(parse({"--json", "--yes", "app", "remove", "Mail"}), expected);
    EXPECT_EQ(parse({"app", "remove", "Mail", "--yes", "--json"}), expected);

    // Mixes the two ways to give a value, as the next argument and after an equals sign. The
    // config path is given twice, once in each form, and the later one is kept.
    Invocation configured = parse({"--config", "/tmp/c.toml", "--timeout=0.5", "ping", "--config=/x.toml"});
    EXPECT_EQ(configured.configPath, "/x.toml");
    EXPECT_EQ(configured.timeout, 0.5);
    EXPECT_EQ(configured.command, Command{Command::Ping{}});

    Invocation plain = parse({});
    // No arguments give the same result as a default-constructed Invocation, whose command is
    // therefore Help.
    EXPECT_EQ(plain, Invocation{});
    // The help text names this default as well, so the two have to change together.
    EXPECT_EQ(plain.timeout, 5);
    EXPECT_FALSE(plain.command.isDestructive());
}

TEST(CommandParserTest, HelpAndVersionEndTheScanKeepingEarlierFlags) {
    // An unknown option is normally an error, so the --bogus at the end proves that scanning
    // stopped at --help. The --json before it is kept, while the words app and add give way to
    // Help.
    Invocation help = parse({"--json", "app", "add", "https://x.org", "--help", "--bogus"});
    Invocation expected = with(Command{Command::Help{}});
    expected.json = true;
    EXPECT_EQ(help, expected);
    EXPECT_EQ(parse({"--version", "app", "list", "--bogus"}), with(Command{Command::Version{}}));
}

TEST(CommandParserTest, OptionValueIsTheNextArgumentWhateverItHolds) {
    // The argument after --name is taken as its value without a look at its dashes. Here --json
    // becomes the app's name, and the flag of that spelling stays off.
    Invocation invocation = parse({"app", "add", "https://x.org", "--name", "--json"});
    EXPECT_FALSE(invocation.json);
    EXPECT_EQ(invocation.command.get<Command::AppAdd>()->name, "--json");
}

TEST(CommandParserTest, DestructiveCommandsAreExactlyTheFourRemovals) {
    // The single letter x is enough as an argument, because the parser does not check whether it
    // is an address, a chord or a folder. That is left to the command.
    const std::vector<std::pair<Args, bool>> cases = {
        {{"app", "remove", "x"}, true},   {{"hotkey", "unset", "x"}, true},  {{"rule", "remove", "x"}, true},
        {{"skill", "uninstall", "x"}, true}, {{"app", "add", "x"}, false}, {{"layout", "save", "x"}, false},
        {{"skill", "install", "x"}, false},  {{"hotkey", "list"}, false},
    };
    for (const auto& [args, destructive] : cases) {
        EXPECT_EQ(parse(args).command.isDestructive(), destructive) << testing::PrintToString(args);
    }
}

// Holds only the message, since the code and the exit status are the same for each row.
struct UsageCase {
    Args args;
    std::string message;
};

TEST(CommandParserTest, UsageErrorsComparedWhole) {
    // Several rows fix the order of checks. "tile Safari --display 0" reports the missing tile and
    // not the bad number, and rule add likewise asks for --tile first. An unknown option is named
    // without its value, so --bogus=1 gives --bogus. A single dash does not make an option: -x is
    // read as a command. For --timeout, 1e999 overflows and 5s has text left over, and both get
    // the same message as 0. Display numbers refuse blanks, a doubled sign and a value too large
    // for 64 bits.
    const std::vector<UsageCase> cases = {
        {{"--frameless"}, "Window style is set in Settings › Tiling. --frameless and --titlebar are not used."},
        {{"app", "list", "--titlebar"}, "Window style is set in Settings › Tiling. --frameless and --titlebar are not used."},
        {{"--bogus=1"}, "Unknown option --bogus."},
        {{"--Name", "x"}, "Unknown option --Name."},
        {{"app", "add", "https://x.org", "--name"}, "--name needs a value."},
        {{"--timeout"}, "--timeout needs a value."},
        {{"--timeout", "0"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "-2"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "abc"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "inf"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "1e999"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "nan"}, "--timeout needs a positive number of seconds."},
        {{"--timeout", "5s"}, "--timeout needs a positive number of seconds."},
        {{"--timeout="}, "--timeout needs a positive number of seconds."},
        {{"--", "--json"}, "Unknown command --json. Try quillbay help."},
        {{"-x"}, "Unknown command -x. Try quillbay help."},
        {{""}, "Unknown command . Try quillbay help."},
        {{"HELP"}, "Unknown command HELP. Try quillbay help."},
        {{"apply", "now"}, "apply takes no arguments."},
        {{"tile", "Safari"}, "Usage: quillbay tile <app> <tile>"},
        {{"tile", "Safari", "left-half", "--display", "0"}, "Display numbers start at 1."},
        {{"tile", "Safari", "left-half", "--display", "-1"}, "Display numbers start at 1."},
        {{"tile", "Safari", "left-half", "--display", ""}, "Display numbers start at 1."},
        {{"tile", "Safari", "left-half", "--display", " 2"}, "Display numbers start at 1."},
        {{"tile", "Safari", "left-half", "--display", "+-2"}, "Display numbers start at 1."},
        {{"tile", "Safari", "left-half", "--display", "99999999999999999999"}, "Display numbers start at 1."},
        {{"tile", "Safari", "--display", "0"}, "Usage: quillbay tile <app> <tile>"},
        {{"app"}, "Usage: quillbay app add <url> --name <name>"},
        {{"app", "add"}, "Usage: quillbay app add <url> --name <name>"},
        {{"app", "remove"}, "Usage: quillbay app remove <name>"},
        {{"app", "rename"}, "Unknown app command rename."},
        {{"hotkey"}, "Usage: quillbay hotkey set <chord> <app>"},
        {{"hotkey", "set", "ctrl+opt+m"}, "Usage: quillbay hotkey set <chord> <app>"},
        {{"hotkey", "unset"}, "Usage: quillbay hotkey unset <chord>"},
        {{"hotkey", "clear"}, "Unknown hotkey command clear."},
        {{"rule"}, "Usage: quillbay rule add <app> --tile <tile>"},
        {{"rule", "add", "--tile", "left-half"}, "Usage: quillbay rule add <app> --tile <tile>"},
        {{"rule", "add", "Safari"}, "rule add needs --tile."},
        {{"rule", "add", "Safari", "--display", "0"}, "rule add needs --tile."},
        {{"rule", "add", "Safari", "--tile", "x", "--display", "0"}, "Display numbers start at 1."},
        {{"rule", "remove"}, "Usage: quillbay rule remove <app>"},
        {{"rule", "edit"}, "Unknown rule command edit."},
        {{"layout"}, "Usage: quillbay layout list"},
        {{"layout", "save"}, "Usage: quillbay layout save <name>"},
        {{"layout", "apply"}, "Usage: quillbay layout apply <name>"},
        {{"layout", "drop"}, "Unknown layout command drop."},
        {{"config"}, "Usage: quillbay config show"},
        {{"config", "edit"}, "Unknown config command edit."},
        {{"skill"}, "Usage: quillbay skill paths"},
        {{"skill", "install"}, "Usage: quillbay skill install <folder>"},
        {{"skill", "uninstall"}, "Usage: quillbay skill uninstall <folder>"},
        {{"skill", "list"}, "Unknown skill command list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Catching the error by hand allows it to be compared whole: code, message and exit
        // status.
        try {
            parse(c.args);
            // Reached only when parse returns normally. It records a failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "parsed";
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error, QuillbayError("usage", c.message, 1));
        }
    }
}

TEST(CommandParserTest, TimeoutAcceptsFinitePositiveNumbers) {
    // The value 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(parse({"--timeout", "0.5"}).timeout, 0.5);
    EXPECT_EQ(parse({"--timeout", "+3"}).timeout, 3);
    EXPECT_EQ(parse({"--timeout", "1e2"}).timeout, 100);
    // A repeated flag is no error; the last value wins, as with --config.
    EXPECT_EQ(parse({"--timeout", "2", "--timeout", "7"}).timeout, 7);
}

TEST(HelpTextTest, TaglineThenUsageByteForByte) {
    // A default GeneralConfig makes the text below show the built-in chords, so a changed default
    // has to be changed here too.
    const std::string text = HelpText::render(GeneralConfig{});
    auto firstLineEnd = text.find('\n');
    // Without this stop a missing line break would be misread: npos + 1 wraps around to 0, and the
    // last check would compare the whole text.
    ASSERT_NE(firstLineEnd, std::string_view::npos);
    // The tagline is checked only by its first word, so its wording can change without touching
    // this test.
    EXPECT_TRUE(text.substr(0, firstLineEnd).starts_with("quillbay"));
    // Starts with the blank line after the tagline, as the search has already consumed the
    // tagline's own line break. The text ends without a line break. Not each command the parser
    // knows is listed: ping, version and the skill commands are absent.
    const std::string_view rest =
        "\n"
        "Usage:\n"
        "  quillbay app add <url> --name <name> [--hotkey <chord>] [--tile <tile>] [--icon <path>]\n"
        "  quillbay app list\n"
        "  quillbay app remove <name> --yes\n"
        "  quillbay hotkey set <chord> <app>\n"
        "  quillbay hotkey unset <chord> --yes\n"
        "  quillbay hotkey list\n"
        "  quillbay tile <app> <tile> [--display <n>]\n"
        "  quillbay rule add <app> --tile <tile> [--display <n>] [--title <regex>]\n"
        "  quillbay rule remove <app> --yes\n"
        "  quillbay layout save <name>\n"
        "  quillbay layout apply <name>\n"
        "  quillbay layout list\n"
        "  quillbay config show\n"
        "  quillbay apply\n"
        "  quillbay doctor\n"
        "\n"
        "Global flags:\n"
        "  --json            one JSON object on stdout\n"
        "  --yes             confirm a command that removes something\n"
        "  --config <path>   config file (default ~/.config/quillbay/config.toml)\n"
        "  --timeout <sec>   seconds to wait for the tray app (default 5)\n"
        "\n"
        "Tiles: left-half, right-half, top-half, bottom-half, left-third, center-third,\n"
        "right-third, left-two-thirds, right-two-thirds, top-left, top-right, bottom-left,\n"
        "bottom-right, fill.\n"
        "\n"
        "Hotkeys use ctrl, alt, shift, and super, for example ctrl+alt+super+m;\n"
        "config.toml writes Alt as opt and Super as cmd.\n"
        "leader+e means tap the leader key, then e.\n"
        "\n"
        "Tile chords work any time. Ctrl+Alt+Super+Space turns the arrange layer on.\n"
        "While it is on, the bare keys work too.\n"
        "  Focus: Ctrl+Alt+Super+←, Ctrl+Alt+Super+↓, Ctrl+Alt+Super+↑, Ctrl+Alt+Super+→,\n"
        "    or Ctrl+Alt+Super+H, Ctrl+Alt+Super+J, Ctrl+Alt+Super+K, Ctrl+Alt+Super+L.\n"
        "  Move the window: add Shift, for example Ctrl+Alt+Shift+Super+H.\n"
        "  Layouts: Ctrl+Alt+Super+1 through Ctrl+Alt+Super+6.\n"
        "  Cycle layouts: Ctrl+Alt+Super+P (P for preset: L is focus right, as in vim).\n"
        "  Fill the screen: Ctrl+Alt+Super+F.\n"
        "  Previous display: Ctrl+Alt+Super+[    Next display: Ctrl+Alt+Super+]\n"
        "  Leave arrange layer: Ctrl+Alt+Super+Return or Ctrl+Alt+Super+Esc.\n"
        "Rebind them in [tile_hotkeys] in config.toml. [ and ] are stored as\n"
        "leftbracket and rightbracket.";
    EXPECT_EQ(text.substr(firstLineEnd + 1), rest);
}

TEST(HelpTextTest, NamesTheChordsAsConfigured) {
    GeneralConfig general;
    general.arrangeLayerHotkey = "ctrl+shift+space";
    general.layoutHotkey = "opt+cmd+l";
    // Covers the ways a tile chord can be set. focus_l takes its new chord while the other focus
    // keys keep their defaults. leader+f is shown as "Leader f". The entry for move_h is no chord,
    // so help falls back to the default, Ctrl+Alt+Shift+Super+H.
    general.tileHotkeys = {{"focus_l", "ctrl+opt+shift+l"}, {"fill", "leader+f"}, {"move_h", "not a chord"}};
    const std::string text = HelpText::render(general);
    // Modifiers are shown under their key names, so opt+cmd+l becomes Alt+Super+L. With a changed
    // layout chord, the remark that P stands for preset is gone from that line.
    for (const char* line : {"Tile chords work any time. Ctrl+Shift+Space turns the arrange layer on.\n",
                             "    or Ctrl+Alt+Super+H, Ctrl+Alt+Super+J, Ctrl+Alt+Super+K, Ctrl+Alt+Shift+L.\n",
                             "  Cycle layouts: Alt+Super+L.\n",
                             "  Fill the screen: Leader f.\n",
                             "  Move the window: add Shift, for example Ctrl+Alt+Shift+Super+H.\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Chords are named as keys; the file's words come only in the line that explains them.
    EXPECT_EQ(text.find("ctrl+opt"), std::string::npos);
    // This call passes no held chords, so neither the marks nor the closing explanation may
    // appear.
    EXPECT_EQ(text.find("(held)"), std::string::npos);
}

TEST(HelpTextTest, MarksTheChordsTheDesktopHolds) {
    GeneralConfig general;
    // Spelled differently from ctrl+opt+f in the held list below. The mark must still appear, so
    // the comparison has to be by chord and not by text.
    general.tileHotkeys = {{"fill", "Ctrl+Alt+F"}};
    // Held: the arrange layer's chord and fill, each in the file's own spelling; one more that
    // help does not name.
    const std::string text = HelpText::render(general, {"ctrl+opt+cmd+space", "ctrl+opt+f", "ctrl+opt+t"});
    // The third line is there to show that a chord nobody holds stays without a mark.
    for (const char* line : {"Tile chords work any time. Ctrl+Alt+Super+Space (held) turns the arrange layer on.\n",
                             "  Fill the screen: Ctrl+Alt+F (held).\n",
                             "  Layouts: Ctrl+Alt+Super+1 through Ctrl+Alt+Super+6.\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The explanation closes the text and has no line break after it, so it is compared with the
    // tail and not merely searched for.
    const std::string last = "\n(held): your desktop already uses the chord, so it does nothing here; pick another in "
                             "Settings › Hotkeys.";
    // The sizes are unsigned: with a shorter text the subtraction below would wrap to a huge
    // offset and substr would throw.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // Held chords that help does not name leave it as it is.
    EXPECT_EQ(HelpText::render(general, {"ctrl+opt+t"}), HelpText::render(general));
}

}  // namespace
}  // namespace qb
