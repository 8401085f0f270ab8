// Desktop entries as files: the keys read, and Exec lines turned into argument vectors by the
// Desktop Entry rules (quoting, escapes, field codes), never by a shell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/appid/DesktopEntryFile.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Each row changes only the Exec line of one shared app, so %c, %k and %i expand from its name,
// path and icon. A row with nullopt yields no vector at all: the quote is never closed, the line
// is empty, or it holds nothing but field codes that expand to nothing, which leaves no program to
// start.
TEST(DesktopEntryFileTest, ExecBecomesAnArgumentVectorWithFieldCodesExpanded) {
    InstalledApp app{"org.example.Term", "/usr/share/applications/org.example.Term.desktop", "Term Pro", "",
                     "utilities-terminal", ""};
    struct Case {
        std::string exec;
        std::optional<std::vector<std::string>> argv;
    };
    // No files or URLs are passed, so their codes expand to nothing. Standing alone, such a code
    // drops its whole argument; inside a word the rest stays, so --file=%f becomes --file= while
    // %F after it vanishes. A quoted empty string is different: it remains as an argument of its
    // own.
    const std::vector<Case> cases = {
        {"prog --a \"b c\" %U", std::vector<std::string>{"prog", "--a", "b c"}},
        {"\"/opt/My App/bin\" 100%%", std::vector<std::string>{"/opt/My App/bin", "100%"}},
        {R"(prog "a \"q\" \$HOME \`x\` \\")", std::vector<std::string>{"prog", R"(a "q" $HOME `x` \)"}},
        {"  prog   two  ", std::vector<std::string>{"prog", "two"}},
        // Shell syntax is plain text: nothing is run, expanded or redirected.
        {"prog $(rm -rf ~) ; x > y", std::vector<std::string>{"prog", "$(rm", "-rf", "~)", ";", "x", ">", "y"}},
        {"prog %i --name %c", std::vector<std::string>{"prog", "--icon", "utilities-terminal", "--name", "Term Pro"}},
        {"prog --entry=%k --file=%f %F %u %d %D %n %N %v %m", std::vector<std::string>{
             "prog", "--entry=/usr/share/applications/org.example.Term.desktop", "--file="}},
        {"prog \"\" end", std::vector<std::string>{"prog", "", "end"}},
        {"prog \"open", std::nullopt},
        {"", std::nullopt},
        {"%U %f", std::nullopt},
    };
    for (const Case& c : cases) {
        app.exec = c.exec;
        EXPECT_EQ(DesktopEntryFile::launchArguments(app), c.argv) << c.exec;
    }
    // Without an Icon, %i passes nothing.
    app.icon = "";
    // With an icon the same code gave two arguments, --icon and the icon's name; now not even an
    // empty one may remain.
    app.exec = "prog %i";
    EXPECT_EQ(DesktopEntryFile::launchArguments(app), (std::vector<std::string>{"prog"}));
}

// The result is the last path component of the first unquoted word, after skipping env and its
// assignments. It is empty when env has no command after it or the line can't be split.
TEST(DesktopEntryFileTest, TheProgramOfAnExecLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"xterm", "xterm"},
        {"/usr/bin/gtk3-demo --run", "gtk3-demo"},
        {"\"/opt/My App/bin/app\" %U", "app"},
        {"env GDK_BACKEND=x11 LANG=C firefox-esr %u", "firefox-esr"},
        {"/usr/bin/env A=1", ""},
        {"", ""},
        {"prog \"open", ""},
    };
    for (const auto& [exec, program] : cases) EXPECT_EQ(DesktopEntryFile::programName(exec), program) << exec;
}

TEST(DesktopEntryFileTest, ReadsTheApplicationKeysOfTheMainGroup) {
    // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
    char pattern[] = "/tmp/qb-entry-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    // Two layers of escaping meet here: the file holds Name=Term\sPro, read as a space, and
    // --x\\y, read as one backslash. Neither the German name nor the action group's Name and Exec
    // may replace the main group's values.
    const std::string term = write("term.desktop",
                                   "# comment\n[Desktop Entry]\nName=Term\\sPro\nName[de]=Terminal\nType=Application\n"
                                   "Exec=term --x\\\\y\nIcon=utilities-terminal\nStartupWMClass=Term\nTerminal=false\n"
                                   "[Desktop Action new]\nName=New Window\nExec=term --new\n");
    EXPECT_EQ(DesktopEntryFile::read(term, "term"),
              (InstalledApp{"term", term, "Term Pro", "term --x\\y", "utilities-terminal", "Term", false}));
    const std::string tool = write("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nTerminal=true\n");
    EXPECT_TRUE(DesktopEntryFile::read(tool, "tool")->terminal);
    // Found by name and icon even without a command; starting it fails later.
    const std::string bare = write("bare.desktop", "[Desktop Entry]\nType=Application\nName=Bare\n");
    EXPECT_EQ(DesktopEntryFile::read(bare, "bare")->exec, "");
    // An entry of another type, a hidden one and a missing file all read as nullopt, without an
    // exception.
    EXPECT_EQ(DesktopEntryFile::read(write("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n"), "link"),
              std::nullopt);
    EXPECT_EQ(DesktopEntryFile::read(write("gone.desktop", "[Desktop Entry]\nType=Application\nName=G\nExec=g\nHidden=true\n"),
                                     "gone"),
              std::nullopt);
    EXPECT_EQ(DesktopEntryFile::read((folder / "missing.desktop").string(), "missing"), std::nullopt);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qb
