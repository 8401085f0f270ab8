// The configuration file: default text, lenient decoding, targeted setters and disk access.
#include "core/config/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

// A hand-edited file: comments, blank lines, odd spacing, keys of the user's own, a repeated key.
const std::string handEdited =
    "# My setup\n"
    "version = 1   # schema\n"
    "\n"
    "[general]\n"
    "  launch_at_login=true   # start with me\n"
    "tile_gap = 8.5\n"
    "window_style = \" MacOS \"\n"
    "my_own_key = \"keep me\"\n"
    "# leader\n"
    "leader_key = \"caps\"\n"
    "\n"
    "[tile_hotkeys]\n"
    "focus_left = \"Ctrl + Opt + Left\"   # mine\n"
    "bogus = \"ctrl+opt+z\"\n"
    "\n"
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"   # work mail\n"
    "hotkey = \"ctrl+opt+m\"\n"
    "user_css = \"body { color: red }\"\n"
    "color = \"blue\"\n"
    "\n"
    "# personal notes\n"
    "[apps.notes]\n"
    "url = \"https://notes.example.com\"\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+t\" = \"com.example.Terminal\"   # term\n"
    "\"cmd+1\" = { bundle = \"com.example.Browser\", extra = 1 }\n"
    "\"cmd+2\" = 5\n"
    "\n"
    "[rules.term]\n"
    "bundle = \"com.example.Terminal\"\n"
    "tile = \"left\"   # half\n"
    "display = 2\n"
    "\n"
    "[layouts.work]\n"
    "mail = \"left\"\n"
    "# the editor\n"
    "editor = \"right\"\n";

// The same file as every writer renders it: statement lines normalised, nothing else changed.
const std::string handEditedRendered =
    "# My setup\n"
    "version = 1 # schema\n"
    "\n"
    "[general]\n"
    "launch_at_login = true # start with me\n"
    "tile_gap = 8.5\n"
    "window_style = \" MacOS \"\n"
    "my_own_key = \"keep me\"\n"
    "# leader\n"
    "leader_key = \"caps\"\n"
    "\n"
    "[tile_hotkeys]\n"
    "focus_left = \"Ctrl + Opt + Left\" # mine\n"
    "bogus = \"ctrl+opt+z\"\n"
    "\n"
    "[apps.mail]\n"
    "url = \"https://mail.example.com\" # work mail\n"
    "hotkey = \"ctrl+opt+m\"\n"
    "user_css = \"body { color: red }\"\n"
    "color = \"blue\"\n"
    "\n"
    "# personal notes\n"
    "[apps.notes]\n"
    "url = \"https://notes.example.com\"\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+t\" = \"com.example.Terminal\" # term\n"
    "\"cmd+1\" = { bundle = \"com.example.Browser\", extra = 1 }\n"
    "\"cmd+2\" = 5\n"
    "\n"
    "[rules.term]\n"
    "bundle = \"com.example.Terminal\"\n"
    "tile = \"left\" # half\n"
    "display = 2\n"
    "\n"
    "[layouts.work]\n"
    "mail = \"left\"\n"
    "# the editor\n"
    "editor = \"right\"\n";

// `base` with each `from` (which must occur exactly once) replaced by its `to`.
std::string replaced(std::string base, const std::vector<std::pair<std::string, std::string>>& edits) {
    // Edits are applied one after another, so a later one is searched for in the text the earlier
    // ones produced. One that is not found is reported and skipped, and the rest still run.
    for (const auto& [from, to] : edits) {
        const auto at = base.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) continue;
        // Searching again from one character further on finds a second occurrence. Without this
        // check an ambiguous edit would silently change the first place it fits.
        EXPECT_EQ(base.find(from, at + 1), std::string::npos) << from;
        base.replace(at, from.size(), to);
    }
    return base;
}

// Gives the text of the default file after one edit, so a test can compare the whole file and
// notice changes outside the lines it expects.
std::string defaultWith(const std::function<void(ConfigFile&)>& edit) {
    auto file = ConfigFile::makeDefault();
    edit(file);
    return file.text();
}

std::string handEditedWith(const std::function<void(ConfigFile&)>& edit) {
    // Starts from the untidy text, so the result contains the normalised spacing as well as the
    // edit. Compare it with handEditedRendered, not with handEdited.
    ConfigFile file(handEdited);
    edit(file);
    return file.text();
}

// Goes through a full document, so a text with a syntax error throws here before anything is
// decoded.
QuillbayConfig decoded(const std::string& text) { return ConfigFile(text).decode(); }

// A second, independent list of the chords in the built-in text. It has to change together with
// that text, because tests use it both to check decoding and to build the lines that setGeneral
// adds.
std::map<std::string, std::string> defaultTileHotkeys() {
    return {{"focus_left", "ctrl+opt+cmd+left"},
            {"focus_down", "ctrl+opt+cmd+down"},
            {"focus_up", "ctrl+opt+cmd+up"},
            {"focus_right", "ctrl+opt+cmd+right"},
            {"focus_h", "ctrl+opt+cmd+h"},
            {"focus_j", "ctrl+opt+cmd+j"},
            {"focus_k", "ctrl+opt+cmd+k"},
            {"focus_l", "ctrl+opt+cmd+l"},
            {"move_left", "ctrl+opt+shift+cmd+left"},
            {"move_down", "ctrl+opt+shift+cmd+down"},
            {"move_up", "ctrl+opt+shift+cmd+up"},
            {"move_right", "ctrl+opt+shift+cmd+right"},
            {"move_h", "ctrl+opt+shift+cmd+h"},
            {"move_j", "ctrl+opt+shift+cmd+j"},
            {"move_k", "ctrl+opt+shift+cmd+k"},
            {"move_l", "ctrl+opt+shift+cmd+l"},
            {"layout_1", "ctrl+opt+cmd+1"},
            {"layout_2", "ctrl+opt+cmd+2"},
            {"layout_3", "ctrl+opt+cmd+3"},
            {"layout_4", "ctrl+opt+cmd+4"},
            {"layout_5", "ctrl+opt+cmd+5"},
            {"layout_6", "ctrl+opt+cmd+6"},
            {"fill", "ctrl+opt+cmd+f"},
            {"previous_display", "ctrl+opt+cmd+leftbracket"},
            {"next_display", "ctrl+opt+cmd+rightbracket"},
            {"exit_return", "ctrl+opt+cmd+return"},
            {"exit_escape", "ctrl+opt+cmd+escape"}};
}

TEST(ConfigFileDefault, ReadsAndWritesBackByteForByte) {
    const auto file = ConfigFile::makeDefault();
    EXPECT_EQ(file.text(), ConfigFile::defaultText());
    EXPECT_EQ(ConfigFile(ConfigFile::defaultText()), file);
    // The first line is 70 characters and its newline, 71 in all, so the prefix compared here ends
    // exactly at the line break.
    EXPECT_EQ(ConfigFile::defaultText().substr(0, 71),
              "# Quillbay keeps your setup in this file and reloads it when you save.\n");
    // Counting newlines gives 58 lines including the last, so the text has to end with a line
    // break.
    EXPECT_EQ(std::count(ConfigFile::defaultText().begin(), ConfigFile::defaultText().end(), '\n'), 58);
}

// The file a new user gets, spelled out here line by line so that a changed character in the
// built-in text cannot go unnoticed (a round trip only proves that the text reads).
TEST(ConfigFileDefault, TextIsExactlyTheDocumentedFile) {
    const std::string expected =
        "# Quillbay keeps your setup in this file and reloads it when you save.\n"
        "# Comments stay in place when a value changes.\n"
        "\n"
        "version = 1\n"
        "\n"
        "[general]\n"
        "launch_at_login = false\n"
        "check_for_updates = true\n"
        "animate_tiles = true\n"
        "tile_gap = 0\n"
        "arrange_layer_hotkey = \"ctrl+opt+cmd+space\"\n"
        "agent_hotkey_enabled = true\n"
        "agent_hotkey = \"ctrl+opt+cmd+a\"\n"
        "new_app_hotkey = \"ctrl+opt+cmd+n\"\n"
        "layout_hotkey = \"ctrl+opt+cmd+p\"\n"
        "cycle_windows = true\n"
        "hide_on_repeat = false\n"
        "# Set leader_key to \"caps\" for tap-then-a-letter hotkeys.\n"
        "leader_key = \"\"\n"
        "agent_command = []\n"
        "terminal_bundle_id = \"x-terminal-emulator\"\n"
        "auto_tile = false\n"
        "onboarding_complete = false\n"
        "\n"
        "# Chords that tile any time. layout_hotkey is ctrl+opt+cmd+p because focus_l is ctrl+opt+cmd+l.\n"
        "# [ and ] are stored as leftbracket and rightbracket.\n"
        "[tile_hotkeys]\n"
        "focus_left = \"ctrl+opt+cmd+left\"\n"
        "focus_down = \"ctrl+opt+cmd+down\"\n"
        "focus_up = \"ctrl+opt+cmd+up\"\n"
        "focus_right = \"ctrl+opt+cmd+right\"\n"
        "focus_h = \"ctrl+opt+cmd+h\"\n"
        "focus_j = \"ctrl+opt+cmd+j\"\n"
        "focus_k = \"ctrl+opt+cmd+k\"\n"
        "focus_l = \"ctrl+opt+cmd+l\"\n"
        "move_left = \"ctrl+opt+shift+cmd+left\"\n"
        "move_down = \"ctrl+opt+shift+cmd+down\"\n"
        "move_up = \"ctrl+opt+shift+cmd+up\"\n"
        "move_right = \"ctrl+opt+shift+cmd+right\"\n"
        "move_h = \"ctrl+opt+shift+cmd+h\"\n"
        "move_j = \"ctrl+opt+shift+cmd+j\"\n"
        "move_k = \"ctrl+opt+shift+cmd+k\"\n"
        "move_l = \"ctrl+opt+shift+cmd+l\"\n"
        "layout_1 = \"ctrl+opt+cmd+1\"\n"
        "layout_2 = \"ctrl+opt+cmd+2\"\n"
        "layout_3 = \"ctrl+opt+cmd+3\"\n"
        "layout_4 = \"ctrl+opt+cmd+4\"\n"
        "layout_5 = \"ctrl+opt+cmd+5\"\n"
        "layout_6 = \"ctrl+opt+cmd+6\"\n"
        "fill = \"ctrl+opt+cmd+f\"\n"
        "previous_display = \"ctrl+opt+cmd+leftbracket\"\n"
        "next_display = \"ctrl+opt+cmd+rightbracket\"\n"
        "exit_return = \"ctrl+opt+cmd+return\"\n"
        "exit_escape = \"ctrl+opt+cmd+escape\"\n"
        "\n"
        "[agents]\n"
        "installed = []\n"
        "custom_folders = []\n";
    // The constant and the text written back from a parsed document are compared separately, so a
    // failure shows whether the built-in text or the writer has changed.
    EXPECT_EQ(ConfigFile::defaultText(), expected);
    EXPECT_EQ(ConfigFile::makeDefault().text(), expected);
}

TEST(ConfigFileDefault, DecodesToTheDefaultsWithAllTileChords) {
    QuillbayConfig expected;
    // The chords are set by hand because they come from the lines of the default file. An empty
    // text decodes to a plain QuillbayConfig, as the last check shows.
    expected.general.tileHotkeys = defaultTileHotkeys();
    EXPECT_EQ(ConfigFile::makeDefault().decode(), expected);
    EXPECT_EQ(decoded(""), QuillbayConfig{});
}

TEST(ConfigFileRead, LineEndsAreNormalisedBeforeReading) {
    // A carriage return with its newline counts as one line end, and a lone carriage return as
    // another. The final "\r\r\n" therefore becomes two newlines, not one or three.
    EXPECT_EQ(ConfigFile("# a\r\n[general]\r\nleader_key = \"caps\"\r\r\n").text(),
              "# a\n[general]\nleader_key = \"caps\"\n\n");
    try {
        ConfigFile("a = 1\r\rb = \r\n");
        // Reached only if the text was accepted. It records a failure without depending on the
        // catch block, which would otherwise be skipped unnoticed.
        ADD_FAILURE();
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error, QuillbayError::config("Config line 3: Unsupported value."));
    }
}

TEST(ConfigFileDecode, GeneralValuesOfTheWrongTypeFallBackToDefaults) {
    // Each row decodes a small text and tests only the fields it is about; the last member names
    // the row when its check fails.
    struct Case {
        std::string text;
        std::function<bool(const QuillbayConfig&)> holds;
        const char* what;
    };
    // Repeats differ by place: the first version counts, but the last leader_key does. Whole
    // floats pass as integers, so 3.0 gives 3, while 3.5 leaves the default 1. Booleans must be
    // real booleans: animate_tiles = 0 stays true. The window style is trimmed and compared
    // without case, whereas hotkey texts keep their spaces. Lists keep their text items and drop
    // the others.
    const std::vector<Case> cases = {
        {"version = 2", [](auto& c) { return c.version == 2; }, "version int"},
        {"version = 3.0", [](auto& c) { return c.version == 3; }, "version whole float"},
        {"version = 3.5", [](auto& c) { return c.version == 1; }, "version fraction"},
        {"version = \"2\"", [](auto& c) { return c.version == 1; }, "version text"},
        {"version = 4\nversion = 5", [](auto& c) { return c.version == 4; }, "first version counts"},
        {"[x]\nversion = 4", [](auto& c) { return c.version == 1; }, "version outside the root"},
        {"[general]\ntile_gap = 8", [](auto& c) { return c.general.tileGap == 8.0; }, "gap int"},
        {"[general]\ntile_gap = 8.5", [](auto& c) { return c.general.tileGap == 8.5; }, "gap float"},
        {"[general]\ntile_gap = \"8\"", [](auto& c) { return c.general.tileGap == 0.0; }, "gap text"},
        {"[general]\nwindow_style = \" MacOS \"",
         [](auto& c) { return c.general.windowChrome == WindowChrome::standard; }, "style macos"},
        {"[general]\nwindow_style = \"STANDARD\"",
         [](auto& c) { return c.general.windowChrome == WindowChrome::standard; }, "style upper"},
        {"[general]\nwindow_style = \"fancy\"", [](auto& c) { return c.general.windowChrome == WindowChrome::slim; },
         "style other word"},
        {"[general]\nwindow_style = 1", [](auto& c) { return c.general.windowChrome == WindowChrome::slim; },
         "style int"},
        {"[general]\nlaunch_at_login = \"yes\"\nanimate_tiles = 0\nauto_tile = true",
         [](auto& c) { return !c.general.launchAtLogin && c.general.animateTiles && c.general.autoTile; }, "booleans"},
        {"[general]\nleader_key = \"caps\"\nleader_key = \"f13\"", [](auto& c) { return c.general.leaderKey == "f13"; },
         "last repeat counts"},
        {"[general]\nagent_hotkey = 5\nlayout_hotkey = \" x \"",
         [](auto& c) { return c.general.agentHotkey == "ctrl+opt+cmd+a" && c.general.layoutHotkey == " x "; },
         "texts taken as they are"},
        {"[general]\nagent_command = [\"claude\", 1, \"--x\", [\"y\"]]",
         [](auto& c) { return c.general.agentCommand == std::vector<std::string>{"claude", "--x"}; }, "command"},
        {"[general]\nagent_command = \"claude\"", [](auto& c) { return c.general.agentCommand.empty(); },
         "command not an array"},
        {"general.cycle_windows = false", [](auto& c) { return !c.general.cycleWindows; }, "dotted general key"},
        {"[tile_hotkeys]\nfill = \"a\"\nany = \"b\"\nfill = \"c\"\nfocus_up = 3",
         [](auto& c) {
             // Comparing the whole map shows that missing chords are not filled in while decoding.
             // The last "fill" wins, the unknown name "any" is kept, and the number for focus_up
             // is dropped.
             return c.general.tileHotkeys == std::map<std::string, std::string>{{"fill", "c"}, {"any", "b"}};
         },
         "tile hotkeys"},
        {"[agents]\ninstalled = [\"/a\", false]\ncustom_folders = {}",
         [](auto& c) { return c.agents == AgentConfig{{"/a"}, {}}; }, "agents"},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(decoded(c.text))) << c.what;
}

TEST(ConfigFileDecode, AppsHotkeysRulesAndLayouts) {
    // One text mixes valid tables with ones that must be passed over. Apps with an empty or
    // numeric url give no record, nor does x, which has only a dotted key and no header of its
    // own, nor the nested table apps.full.sub.
    const auto config = decoded(
        "[apps.mail]\nurl = \"https://m\"\n"
        "[apps.empty]\nurl = \"\"\n"
        "[apps.number]\nurl = 5\n"
        "[apps]\nx.url = \"https://dotted\"\n"
        "[apps.full]\nurl = \"https://f\"\nname = \"Full\"\nbundle_id = \"b.f\"\nhotkey = \"\"\ntile = \"left\"\n"
        "user_css = \"c\"\nuser_js = \"j\"\nicon = \"/i.png\"\nstandard_user_agent = false\nname = \"Fuller\"\n"
        "[apps.full.sub]\nurl = \"https://sub\"\n"
        "[hotkeys]\n\"cmd+1\" = \"b.one\"\n\"cmd+2\" = { other = 1, bundle = \"b.two\", bundle = \"b.x\" }\n"
        "\"cmd+3\" = 3\n\"cmd+4\" = { bundle = 4 }\n\"cmd+1\" = \"b.again\"\n"
        "[rules.a]\ntile = \"left\"\nbundle = \"b.a\"\ntitle = \"^x\"\ndisplay = 2.0\n"
        "[rules.b]\nbundle = \"b.b\"\n"
        "[rules.c]\ntile = \"right\"\napp = \"mail\"\ndisplay = \"2\"\n"
        "[layouts.work]\nmail = \"left\"\nnum = 3\nmail = \"right\"\n"
        "[layouts.none]\n");
    // Only the url is given, so the rest is derived: the name is the table's key, the bundle id is
    // that key behind "app.quillbay.web.", and the standard user agent is on.
    const WebAppSpec mail{"https://m", "mail", "app.quillbay.web.mail", std::nullopt, std::nullopt, "", "",
                          std::nullopt, true};
    // The repeated name resolves to its last value, "Fuller". The empty hotkey stays an empty text
    // and is not treated as absent.
    const WebAppSpec full{"https://f", "Fuller", "b.f", "", "left", "c", "j", "/i.png", false};
    EXPECT_EQ(config.apps, (std::vector<WebAppRecord>{{"mail", mail}, {"full", full}}));
    // A chord that stands twice is listed twice, in file order. Inside an inline table the first
    // bundle counts, so cmd+2 gives b.two. The entries for cmd+3 and cmd+4 have no text to use and
    // are left out.
    EXPECT_EQ(config.hotkeys, (std::vector<NativeHotkey>{{"cmd+1", "b.one"}, {"cmd+2", "b.two"}, {"cmd+1", "b.again"}}));
    // A rule without a tile is skipped, which is why b is missing. A display of 2.0 is read as 2,
    // but the text "2" is ignored and the rule is kept without a display.
    EXPECT_EQ(config.rules, (std::vector<TileRule>{{"a", "b.a", std::nullopt, "^x", "left", 2},
                                                   {"c", "", "mail", std::nullopt, "right", std::nullopt}}));
    // Assignments are a list, not a map: both entries for mail survive in order, the number is
    // dropped, and a layout without assignments is still listed.
    EXPECT_EQ(config.layouts,
              (std::vector<Layout>{{"work", {{"mail", "left"}, {"mail", "right"}}}, {"none", {}}}));
}

// A table's keys count wherever they stand (before its header, dotted from elsewhere, under a
// repeated header), the last one of a key wins whatever its type, and a table is listed once
// per header.
TEST(ConfigFileDecode, TablesTakeTheirKeysWhereverTheyStandAndAreListedPerHeader) {
    // The two headers for late give two equal records with all of its keys merged, including the
    // name set before the first header. For gone the last url is the number 5, so both of its
    // listings disappear, although the first url was usable.
    const std::string text =
        "apps.late.name = \"Early\"\n"
        "[apps.late]\nurl = \"https://late\"\n"
        "[apps.gone]\nurl = \"https://gone\"\n"
        "[rules.r]\ntile = \"left\"\n"
        "[apps.late]\nhotkey = \"ctrl+l\"\n"
        "[apps.gone]\nurl = 5\n"
        "[layouts.l]\na = \"left\"\n"
        "[layouts]\nl.b = \"right\"\n"
        "[rules.r]\ndisplay = 2\n";
    const WebAppSpec late{"https://late", "Early", "app.quillbay.web.late", "ctrl+l", std::nullopt, "", "",
                          std::nullopt, true};
    const TileRule rule{"r", "", std::nullopt, std::nullopt, "left", 2};
    // Only one [layouts.l] header exists, so the layout appears once, and the dotted key under
    // [layouts] is added to its assignments.
    const Layout layout{"l", {{"a", "left"}, {"b", "right"}}};
    // Both ways of decoding have to agree here, since keys that arrive after a table's header are
    // the hard case for a reader that keeps no document.
    for (const QuillbayConfig& config : {decoded(text), ConfigFile::decodeText(text)}) {
        EXPECT_EQ(config.apps, (std::vector<WebAppRecord>{{"late", late}, {"late", late}}));
        EXPECT_EQ(config.rules, (std::vector<TileRule>{rule, rule}));
        EXPECT_EQ(config.layouts, (std::vector<Layout>{layout}));
    }
}

// What app list reads: the text decoded statement by statement, without a document, gives the
// configuration the document gives, and the same error for a text that does not read.
TEST(ConfigFileDecode, WhileReadingGivesWhatTheDocumentDecodesTo) {
    // Besides the two full files, these texts mix line ends, put comments between tables, quote a
    // key, spread a value over two lines and use tabs around the equals sign. The empty text has
    // to agree as well.
    const std::vector<std::string> texts = {
        std::string(ConfigFile::defaultText()),
        handEdited,
        "version = 2\r\n[general]\r\nauto_tile = true\r[apps.a]\r\nurl = \"https://a\" # start\r\n",
        "[apps.a]\nurl = \"https://a\"\n\n# the next one\n[apps.b]\n\"url\" = \"https://b\\u\"\nname = \"\"\"\nB\"\"\"\n"
        "[hotkeys]\n\"cmd+1\" = { bundle = \"x\" }\n\"cmd+2\"\t=\t\"y\"\n",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConfigFile::decodeText(text), decoded(text));
    }
    // The three texts fail in different ways: a string left open, a header in double brackets, and
    // something left over after a value.
    for (const std::string text : {"[apps.a]\nurl = \"https://a\"\nname = \"open\n", "a = 1\n[[x]]\n", "k = \"v\" = 2\n"}) {
        SCOPED_TRACE(text);
        // The document's own message serves as the expected one, so the test does not spell out
        // any wording.
        std::string error;
        try {
            ConfigFile file(text);
        } catch (const QuillbayError& failure) {
            error = failure.message;
        }
        // An empty string would mean that the document accepted the text, and there would be no
        // error to compare with.
        ASSERT_FALSE(error.empty());
        try {
            ConfigFile::decodeText(text);
            // Without this line a text that decodeText accepts would pass, as the comparison below
            // runs only after a throw.
            ADD_FAILURE() << "no error";
        } catch (const QuillbayError& failure) {
            EXPECT_EQ(failure.message, error);
        }
    }
}

TEST(ConfigFileSetters, HandEditedFileRoundTripsWithStatementsNormalised) {
    // Indentation and the spacing around "=" and before a comment are made uniform, but the spaces
    // inside " MacOS " belong to the value and stay.
    EXPECT_EQ(ConfigFile(handEdited).text(), handEditedRendered);
}

TEST(ConfigFileSetters, EverySetterChangesOnlyItsLines) {
    // The changes are replacements on the rendered file. A line that is not listed in them must
    // come out unchanged, so an empty list means that the edit has no effect.
    struct Case {
        const char* what;
        std::function<void(ConfigFile&)> edit;
        std::vector<std::pair<std::string, std::string>> changes;
    };
    // New tables go to the end after a blank line. Removing a table takes everything up to the
    // next header, so removing mail also takes the "# personal notes" comment below it. A layout
    // saved without assignments loses its table. A field that is unset in a rule removes its key,
    // as bundle and display do in the "term" row.
    const std::vector<Case> cases = {
        {"new app",
         [](ConfigFile& f) {
             // Fields that are unset, empty style and script texts and the standard user agent are
             // not written for a new app, which leaves the four lines expected below.
             f.upsertApp({"chat", {"https://chat", "Chat", "app.quillbay.web.chat", "ctrl+opt+c", std::nullopt, "", "",
                                   std::nullopt, true}});
         },
         {{"editor = \"right\"\n",
           "editor = \"right\"\n\n[apps.chat]\nurl = \"https://chat\"\nname = \"Chat\"\n"
           "bundle_id = \"app.quillbay.web.chat\"\nhotkey = \"ctrl+opt+c\"\n"}}},
        {"existing app",
         [](ConfigFile& f) {
             // The unset hotkey deletes its line, while the empty style sheet is written as ""
             // because the key is already there. The unknown key "color" is left alone.
             f.upsertApp({"mail", {"https://mail2", "Mail", "b.mail", std::nullopt, "left", "", "js", "/m.png", false}});
         },
         // New keys follow the table's last key; the comment above the next header stays there.
         {{"url = \"https://mail.example.com\" # work mail\nhotkey = \"ctrl+opt+m\"\nuser_css = \"body { color: red }\"\n",
           "url = \"https://mail2\" # work mail\nuser_css = \"\"\n"},
          {"color = \"blue\"\n",
           "color = \"blue\"\nname = \"Mail\"\nbundle_id = \"b.mail\"\ntile = \"left\"\nuser_js = \"js\"\n"
           "icon = \"/m.png\"\nstandard_user_agent = false\n"}}},
        {"remove app", [](ConfigFile& f) { f.removeApp("mail"); },
         {{"[apps.mail]\nurl = \"https://mail.example.com\" # work mail\nhotkey = \"ctrl+opt+m\"\n"
           "user_css = \"body { color: red }\"\ncolor = \"blue\"\n\n# personal notes\n",
           ""}}},
        {"set existing native hotkey", [](ConfigFile& f) { f.setNativeHotkey("ctrl+opt+t", "b.term"); },
         {{"\"ctrl+opt+t\" = \"com.example.Terminal\" # term", "\"ctrl+opt+t\" = { bundle = \"b.term\" } # term"}}},
        {"set new native hotkey", [](ConfigFile& f) { f.setNativeHotkey("cmd+3", "b.three"); },
         {{"\"cmd+2\" = 5\n", "\"cmd+2\" = 5\n\"cmd+3\" = { bundle = \"b.three\" }\n"}}},
        {"remove native hotkey", [](ConfigFile& f) { f.removeNativeHotkey("cmd+1"); },
         {{"\"cmd+1\" = { bundle = \"com.example.Browser\", extra = 1 }\n", ""}}},
        // A chord changed in its row: the new entry (set at the end) takes the old one's place.
        {"rename native hotkey",
         [](ConfigFile& f) {
             // Setting comes before renaming because the rename moves an existing entry. The
             // result stands on the old chord's line and keeps the comment "# term".
             f.setNativeHotkey("cmd+3", "b.three");
             f.renameNativeHotkey("ctrl+opt+t", "cmd+3");
         },
         {{"\"ctrl+opt+t\" = \"com.example.Terminal\" # term", "\"cmd+3\" = { bundle = \"b.three\" } # term"}}},
        {"rename a native hotkey that is not there", [](ConfigFile& f) { f.renameNativeHotkey("cmd+9", "cmd+1"); }, {}},
        {"existing rule to a web app",
         [](ConfigFile& f) { f.upsertRule({"term", "", "mail", "^Inbox", "right", std::nullopt}); },
         {{"bundle = \"com.example.Terminal\"\ntile = \"left\" # half\ndisplay = 2\n",
           "tile = \"right\" # half\napp = \"mail\"\ntitle = \"^Inbox\"\n"}}},
        {"new rule", [](ConfigFile& f) { f.upsertRule({"web", "b.web", std::nullopt, "", "top", 1}); },
         {{"editor = \"right\"\n",
           "editor = \"right\"\n\n[rules.web]\nbundle = \"b.web\"\ntile = \"top\"\ndisplay = 1\n"}}},
        {"remove rule", [](ConfigFile& f) { f.removeRule("term"); },
         {{"[rules.term]\nbundle = \"com.example.Terminal\"\ntile = \"left\" # half\ndisplay = 2\n\n", ""}}},
        {"layout", [](ConfigFile& f) { f.upsertLayout({"work", {{"editor", "left"}, {"chat", "right"}}}); },
         {{"mail = \"left\"\n# the editor\neditor = \"right\"\n",
           "# the editor\neditor = \"left\"\nchat = \"right\"\n"}}},
        {"empty layout", [](ConfigFile& f) { f.upsertLayout({"work", {}}); },
         {{"\n[layouts.work]\nmail = \"left\"\n# the editor\neditor = \"right\"\n", "\n"}}},
        {"agents", [](ConfigFile& f) { f.setAgents({{"/a", "/b"}, {}}); },
         {{"editor = \"right\"\n",
           "editor = \"right\"\n\n[agents]\ninstalled = [\"/a\", \"/b\"]\ncustom_folders = []\n"}}},
    };
    for (const auto& c : cases) {
        // The expected text is built from the rendered file, so the normalised spacing cancels out
        // and a difference points to the edit itself.
        EXPECT_EQ(handEditedWith(c.edit), replaced(handEditedRendered, c.changes)) << c.what;
    }
}

TEST(ConfigFileSetters, SetGeneralMaterialisesEveryKeyAndKeepsTheRest) {
    ConfigFile file(handEdited);
    // Starting from the decoded values keeps the user's own settings, so differences in the result
    // come from the assignments below or from what setGeneral itself fills in and tidies.
    auto general = file.decode().general;
    general.hideOnRepeat = true;
    general.tileGap = 16;
    // A chord that cannot be read. The expected text has the default ctrl+opt+cmd+f in its place,
    // so the setter never writes this value to the file.
    general.tileHotkeys["fill"] = "not a chord+";
    file.setGeneral(general);
    std::string tileLines;
    // focus_left is missing from this list on purpose: its line already exists and is changed in
    // place. The others are added after it in exactly this order.
    const std::vector<std::string> order = {
        "focus_down", "focus_up", "focus_right", "focus_h", "focus_j", "focus_k", "focus_l",
        "move_left", "move_down", "move_up", "move_right", "move_h", "move_j", "move_k", "move_l",
        "layout_1", "layout_2", "layout_3", "layout_4", "layout_5", "layout_6", "fill",
        "previous_display", "next_display", "exit_return", "exit_escape"};
    for (const auto& id : order) tileLines += id + " = \"" + defaultTileHotkeys()[id] + "\"\n";
    // The gap is written as 16 without a fraction, and " MacOS " becomes "standard". "Ctrl + Opt +
    // Left" is tidied to ctrl+opt+left and remains the user's chord, but "bogus" is dropped
    // because it names no tile action. my_own_key in the general table is untouched.
    const auto expected = replaced(
        handEditedRendered,
        {{"tile_gap = 8.5\nwindow_style = \" MacOS \"\n", "tile_gap = 16\nwindow_style = \"standard\"\n"},
         {"leader_key = \"caps\"\n",
          "leader_key = \"caps\"\ncheck_for_updates = true\nanimate_tiles = true\n"
          "arrange_layer_hotkey = \"ctrl+opt+cmd+space\"\nagent_hotkey_enabled = true\nagent_hotkey = \"ctrl+opt+cmd+a\"\n"
          "new_app_hotkey = \"ctrl+opt+cmd+n\"\nlayout_hotkey = \"ctrl+opt+cmd+p\"\ncycle_windows = true\n"
          "hide_on_repeat = true\nagent_command = []\nterminal_bundle_id = \"x-terminal-emulator\"\n"
          "auto_tile = false\nonboarding_complete = false\n"},
         {"focus_left = \"Ctrl + Opt + Left\" # mine\nbogus = \"ctrl+opt+z\"\n",
          "focus_left = \"ctrl+opt+left\" # mine\n" + tileLines}});
    EXPECT_EQ(file.text(), expected);
    EXPECT_EQ(file.decode().general.hideOnRepeat, true);
}

TEST(ConfigFileSetters, SetGeneralWithTheDefaultsAddsOnlyTheWindowStyle) {
    const auto defaults = ConfigFile::makeDefault().decode().general;
    // window_style is the one general key that the default file does not spell out, so writing the
    // defaults back adds that line and changes nothing else.
    EXPECT_EQ(defaultWith([&](ConfigFile& f) { f.setGeneral(defaults); }),
              replaced(std::string(ConfigFile::defaultText()),
                       {{"onboarding_complete = false\n\n# Chords that tile any time.",
                         "onboarding_complete = false\nwindow_style = \"slim\"\n\n# Chords that tile any time."}}));
}

TEST(ConfigFileSetters, NewAppOnTheDefaultFileAndTheEmptyStyleRules) {
    const WebAppRecord app{"mail", {"https://m", "Mail", "app.quillbay.web.mail", std::nullopt, std::nullopt, "", "",
                                    std::nullopt, true}};
    EXPECT_EQ(defaultWith([&](ConfigFile& f) { f.upsertApp(app); }),
              std::string(ConfigFile::defaultText()) +
                  "\n[apps.mail]\nurl = \"https://m\"\nname = \"Mail\"\nbundle_id = \"app.quillbay.web.mail\"\n");
    // Empty style sheet, script and the standard agent are written only over keys already there.
    ConfigFile file("[apps.mail]\nuser_js = \"x\"\nstandard_user_agent = false\n");
    file.upsertApp(app);
    // Both existing keys stay where they are and receive the empty script and true. Leaving them
    // alone would keep the old script and user agent in force. The missing keys follow after them,
    // and no user_css line appears.
    EXPECT_EQ(file.text(), "[apps.mail]\nuser_js = \"\"\nstandard_user_agent = true\nurl = \"https://m\"\n"
                           "name = \"Mail\"\nbundle_id = \"app.quillbay.web.mail\"\n");
    // Reading the file back gives the same record, so the keys that were left out decode to the
    // values they stand for.
    EXPECT_EQ(file.decode().apps.at(0), app);
}

TEST(ConfigFileSetters, RegressionRepeatedKeyEditIsNotLost) {
    // The reader takes the last of a repeated key; an edit of only the first would be hidden.
    ConfigFile file("[general]\nleader_key = \"a\" # first\nleader_key = \"b\"\n[apps.x]\nurl = \"u\"\n[apps.x]\n"
                    "url = \"v\"\n");
    auto general = file.decode().general;
    general.leaderKey = "caps";
    file.setGeneral(general);
    // This is the check that matters most: the value is read back through the decoder, which takes
    // the last repeat, so an edit of the first line alone would still give "b".
    EXPECT_EQ(file.decode().general.leaderKey, "caps");
    EXPECT_EQ(file.text().find("leader_key = \"b\""), std::string::npos);
    // The edit lands on the first of the repeated lines and keeps its comment; the second line is
    // gone.
    EXPECT_NE(file.text().find("leader_key = \"caps\" # first\n"), std::string::npos);
    // Removing an app whose header repeats removes every section of it.
    file.removeApp("x");
    EXPECT_TRUE(file.decode().apps.empty());
    // Decoding alone would also be empty if a header without a url were left behind, so the text
    // is searched too.
    EXPECT_EQ(file.text().find("apps.x"), std::string::npos);
}

TEST(ConfigFileSetters, RegressionCarriageReturnInMultilineTextSurvivesAReload) {
    ConfigFile file = ConfigFile::makeDefault();
    // The style sheet contains a carriage return with a newline and one on its own. Reading turns
    // raw ones into plain newlines, so the writer has to store them in a form that survives that
    // step.
    const WebAppRecord app{"x", {"https://x", "X", "b.x", std::nullopt, std::nullopt, "a {\r\n}\r", "", std::nullopt, true}};
    file.upsertApp(app);
    // Parsing the written text again is essential, because the document in memory could hold the
    // right value while its text does not.
    const ConfigFile reloaded(file.text());
    EXPECT_EQ(reloaded.decode().apps.at(0), app);
}

class ConfigFileDisk : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests in this class do not share files.
        // It is emptied first in case an earlier run ended before its cleanup.
        folder = std::filesystem::temp_directory_path() /
                 ("qb-config-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    // The stream is a temporary that closes with the statement, so the file is complete before the
    // next call reads it. The parent folder must already exist.
    static void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // A missing file gives an empty string here, so tests check existence on their own where it
    // matters.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
};

TEST_F(ConfigFileDisk, LoadOrCreateWritesTheDefaultFileWithMode0644) {
    const auto target = path(".config/quillbay/config.toml");
    // The three readers treat a missing file differently: read reports that there is none, load
    // gives the defaults and leaves the disk alone, and loadOrCreate also writes them, creating
    // the folders above. The order matters, since the last call makes the file.
    EXPECT_EQ(ConfigFile::read(target), std::nullopt);
    EXPECT_EQ(ConfigFile::load(target), ConfigFile::makeDefault());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(ConfigFile::loadOrCreate(target), ConfigFile::makeDefault());
    EXPECT_EQ(contents(target), ConfigFile::defaultText());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // st_mode also holds the file type, so it is masked down to the permission bits before the
    // comparison.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ConfigFileDisk, SaveWritesTheTextAndLoadReadsItBack) {
    const auto target = path("config.toml");
    write(target, handEdited);
    auto file = ConfigFile::load(target);
    // An edit makes the saved text differ from the hand-written one by more than spacing, so the
    // comparison below cannot pass on the old contents.
    file.setNativeHotkey("cmd+9", "b.nine");
    file.save(target);
    EXPECT_EQ(contents(target), file.text());
    EXPECT_EQ(ConfigFile::loadOrCreate(target), file);
}

// Another program's save that lands between our read and our write is never replaced: the
// write is refused and the caller reads again.
TEST_F(ConfigFileDisk, SaveOverReplacesOnlyTheFileAsItWasRead) {
    const auto target = path("config.toml");
    ConfigFile file = ConfigFile::makeDefault();
    file.setNativeHotkey("cmd+9", "b.nine");
    // Each row pairs what the caller once read with what is on disk now, and the save may go ahead
    // only when the two agree. In the "same size" row both texts are 12 bytes long, so comparing
    // sizes would miss the change.
    const struct {
        const char* name;
        std::optional<std::string> read;  // what the caller read; none: no file
        std::optional<std::string> disk;  // what is there now; none: no file
        bool written;
    } cases[] = {
        {"unchanged", "version = 1\n", "version = 1\n", true},
        {"no file then or now", std::nullopt, std::nullopt, true},
        {"a line appended in place", "version = 1\n", "version = 1\n# theirs\n", false},
        {"saved by renaming, same size", "version = 1\n", "version = 2\n", false},
        {"made meanwhile", std::nullopt, "version = 1\n", false},
        {"removed meanwhile", "version = 1\n", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the result of the previous row. Removing a file that is not there is no error, so
        // the first row passes through as well.
        std::filesystem::remove(target);
        if (c.disk) write(target, *c.disk);
        // The result is the text that was written, or nothing when the save was refused, so a
        // caller can tell the two apart without reading the file.
        const std::optional<std::string> written = file.saveOver(target, c.read);
        EXPECT_EQ(written.has_value(), c.written);
        if (c.written) {
            EXPECT_EQ(written, file.text());
            EXPECT_EQ(contents(target), file.text());
        } else {
            // A refusal leaves the disk as it was found: a file made meanwhile keeps its contents,
            // and one removed meanwhile is not brought back.
            EXPECT_EQ(std::filesystem::exists(target), c.disk.has_value());
            if (c.disk) {
                EXPECT_EQ(contents(target), *c.disk);
            }
        }
        // No temporary file is left behind either way.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), std::filesystem::exists(target) ? 1 : 0);
    }
}

TEST_F(ConfigFileDisk, UnreadableFilesAndSyntaxErrors) {
    const auto folderPath = path("folder.toml");
    // A folder in place of the file exists but cannot be read as text, so it must give an error
    // and not be taken for a missing file.
    std::filesystem::create_directories(folderPath);
    const auto binary = path("binary.toml");
    // The byte 0xff never occurs in valid UTF-8, so this file is refused as a whole, with the same
    // message as one that cannot be read and without a line number.
    write(binary, "a = \"\xff\"\n");
    const auto broken = path("broken.toml");
    write(broken, "[general]\nx = \n");
    const std::vector<std::pair<std::string, QuillbayError>> cases = {
        {folderPath, QuillbayError::config("Could not read " + folderPath + ".")},
        {binary, QuillbayError::config("Could not read " + binary + ".")},
        {broken, QuillbayError::config("Config line 2: Unsupported value.")},
    };
    for (const auto& [target, expected] : cases) {
        // The unary plus turns the lambda into a plain function pointer, so both items of the list
        // have one type. loadOrCreate returns a document directly, and wrapping it in an optional
        // gives it the same signature as read.
        for (const auto& reader : {&ConfigFile::read, +[](const std::string& p) { return std::optional(ConfigFile::loadOrCreate(p)); }}) {
            try {
                reader(target);
                ADD_FAILURE() << target;
            } catch (const QuillbayError& error) {
                EXPECT_EQ(error, expected);
            }
        }
    }
    // loadOrCreate has run on this file too. A file with a syntax error must not be replaced by
    // the defaults, or one typing mistake would cost the user the whole setup.
    EXPECT_EQ(contents(broken), "[general]\nx = \n");
}

}  // namespace
}  // namespace qb
