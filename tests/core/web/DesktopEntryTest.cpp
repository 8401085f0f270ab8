// Desktop-entry text: file ids, value escaping and Exec quoting.
#include <gtest/gtest.h>

#include "core/web/DesktopEntry.h"

namespace qb {
namespace {

// Pins down the text of desktop entries, from the smallest part to the whole file. An identifier
// becomes a file name, a value is escaped to fit on one line, and a program path is quoted for
// Exec, in some cases with env in front. The full text combines these steps, so a backslash in a
// path is escaped twice. The last test goes the other way and decides from an entry's text whether
// it belongs to a given bundle.
TEST(DesktopEntryTest, FileIdKeepsOnlySafeCharactersAndEscapesTheRest) {
    // An escaped byte becomes "_" and two upper-case hex digits, so "é", the UTF-8 bytes C3 A9,
    // turns into "_C3_A9". "_" is byte 5F: "a_b" gives "a_5Fb", and a literal "a_5Fb" gives
    // "a_5F5Fb".
    const std::pair<std::string, std::string> cases[] = {
        {"app.quillbay.web.my-mail", "app.quillbay.web.my-mail"},
        {"app.quillbay.web.café", "app.quillbay.web.caf_C3_A9"},
        {"a_b", "a_5Fb"},           // "_" itself is escaped, so ids never collide
        {"a_5Fb", "a_5F5Fb"},
        {"../x/y", ".._2Fx_2Fy"},  // no separator survives
        {"a b\n", "a_20b_0A"},
    };
    for (const auto& [identifier, id] : cases) EXPECT_EQ(DesktopEntry::fileId(identifier), id);
}

TEST(DesktopEntryTest, EscapesValuesSoNoLineOrKeyCanBeAdded) {
    // Only the first of two leading spaces becomes "\s", which is enough to keep a reader from
    // trimming the value. In "bad \xC3(" the byte C3 opens a two-byte character that "(" cannot
    // continue, so C3 alone is replaced and the bracket stays.
    const std::pair<std::string, std::string> cases[] = {
        {"Mail", "Mail"},
        {"Mail\nExec=/bin/evil", "Mail\\nExec=/bin/evil"},
        {"a\\nb", "a\\\\nb"},
        {"\ttab\rcr", "\\ttab\\rcr"},
        {"  two", "\\s two"},
        {"x\x01y\x7Fz\u0085", "x\uFFFDy\uFFFDz\uFFFD"},
        {std::string("a\0b", 3), "a\uFFFDb"},
        {"bad \xC3(", "bad \uFFFD("},
        {"Café ☕ %s;=[x]", "Café ☕ %s;=[x]"},
    };
    for (const auto& [value, escaped] : cases) EXPECT_EQ(DesktopEntry::escapeValue(value), escaped);
}

TEST(DesktopEntryTest, QuotesExecArguments) {
    EXPECT_EQ(DesktopEntry::quoteExecArgument("/home/a/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost"),
              "\"/home/a/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost\"");
    // "%" is escaped by doubling it, while a quote, a backtick, a dollar sign and a backslash each
    // get a backslash in front.
    EXPECT_EQ(DesktopEntry::quoteExecArgument("/a/100% \"q\" `c` $HOME \\b"),
              "\"/a/100%% \\\"q\\\" \\`c\\` \\$HOME \\\\b\"");
}

// GLib looks the program up before it undoes "%%": a path with a "%" goes through env, and
// through its folder when it also holds the "=" env would read as a setting.
TEST(DesktopEntryTest, ExecStartsProgramsWhosePathHoldsAPercentSign) {
    const std::pair<std::string, std::string> cases[] = {
        {"/h/M.app/Contents/MacOS/QuillbayWebHost", "\"/h/M.app/Contents/MacOS/QuillbayWebHost\""},
        {"/h/d 5%/M.app/Contents/MacOS/QuillbayWebHost", "env \"/h/d 5%%/M.app/Contents/MacOS/QuillbayWebHost\""},
        {"/h/d=5%/M $x.app/Contents/MacOS/QuillbayWebHost",
         "env \"--chdir=/h/d=5%%/M \\$x.app/Contents/MacOS\" \"./QuillbayWebHost\""},
        {"/h/d=5/M.app/Contents/MacOS/QuillbayWebHost", "\"/h/d=5/M.app/Contents/MacOS/QuillbayWebHost\""},
    };
    for (const auto& [executable, exec] : cases) EXPECT_EQ(DesktopEntry::execLine(executable), exec);
}

TEST(DesktopEntryTest, TextHasOneKeyPerLine) {
    DesktopEntry::Fields fields{"Tom\nExec=x", "/h/A\\pps/T.app/Contents/MacOS/QuillbayWebHost", "/h/i.png",
                                "app.quillbay.web.tom", std::nullopt, std::nullopt};
    // The path holds one backslash. Exec quoting makes it two and value escaping makes it four,
    // which this literal spells as eight.
    EXPECT_EQ(DesktopEntry::text(fields),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tom\\nExec=x\n"
              "Exec=\"/h/A\\\\\\\\pps/T.app/Contents/MacOS/QuillbayWebHost\"\n"
              "Icon=/h/i.png\n"
              "StartupWMClass=app.quillbay.web.tom\n");
    fields.icon.reset();
    EXPECT_EQ(DesktopEntry::text(fields).find("Icon="), std::string::npos);
    // Categories goes through the value escaping too, so its line break cannot start a new key.
    fields.categories = "Network;\nX=y";
    EXPECT_NE(DesktopEntry::text(fields).find("\nStartupWMClass=app.quillbay.web.tom\nCategories=Network;\\nX=y\n"),
              std::string::npos);
}

TEST(DesktopEntryTest, OnlyEntriesQuillbayWroteForTheBundleAreOurs) {
    const std::string exec = "Exec=\"/h/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost\"\n";
    // Holds no bundle key, so ownership rests on the Exec path and the window class together; the
    // cases below change one of them at a time and lose the match.
    const std::string legacy = "[Desktop Entry]\nType=Application\nName=Mail\n" + exec + "StartupWMClass=app.quillbay.web.mail\n";
    const std::pair<std::string, bool> cases[] = {
        {DesktopEntry::text({"Mail", "/h/M.app/Contents/MacOS/QuillbayWebHost", std::nullopt, "app.quillbay.web.mail",
                             "app.quillbay.web.mail", std::nullopt}),
         true},
        {"[Desktop Entry]\nX-Quillbay-Bundle = app.quillbay.web.mail\n", true},
        // Written before the key existed: our Exec and window class.
        {legacy, true},
        {legacy + "X-Quillbay-Bundle=app.quillbay.web.chat\n", false},
        {"[Desktop Entry]\nName=Mail\nExec=/usr/bin/mail %u\nStartupWMClass=app.quillbay.web.mail\n", false},
        {"[Desktop Entry]\nName=Mail\n" + exec + "StartupWMClass=other\n", false},
        {"[Desktop Entry]\nName=Mail\n[Desktop Action x]\nX-Quillbay-Bundle=app.quillbay.web.mail\n", false},
        {"[Desktop Entry]\nX-Quillbay-Bundle=app.quillbay.web.chat\nX-Quillbay-Bundle=app.quillbay.web.mail\n", false},
        {"", false},
    };
    // A bundle key outweighs the Exec and class match, the first of two such keys counts, and a
    // key in another group is not looked at.
    for (const auto& [text, ours] : cases) EXPECT_EQ(DesktopEntry::writtenFor(text, "app.quillbay.web.mail"), ours) << text;
}

}  // namespace
}  // namespace qb
