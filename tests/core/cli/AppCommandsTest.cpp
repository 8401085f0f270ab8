// app add, app list and app remove: the [apps.<slug>] table and the bundle on disk.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/cli/RequireSlot.h"
#include "RouterFixture.h"
#include "core/siteicon/ICNSWriter.h"
#include "core/skill/BundledResources.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Ends inside the [apps.mail] table, so a test can append a line such as tile = "left-half" and
// have it belong to that app. The leading comment line lets the remove tests see that text outside
// the table survives.
constexpr std::string_view mailText =
    "# apps\n"
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n";

// Works out the bundle paths from the fixture's home, so the tests look at the files on disk and
// not just at what the command reports.
class AppCommandsTest : public RouterTest {
protected:
    fs::path apps() const { return fs::path(home) / ".local/share/quillbay/apps"; }
    std::string icon(const std::string& bundle) const { return read(apps() / bundle / "Contents/Resources/AppIcon.icns"); }
    // Turns icon bytes into a string so they compare directly with what icon() reads back.
    static std::string bytes(const std::vector<std::uint8_t>& data) { return std::string(data.begin(), data.end()); }
};

// A name of nothing but whitespace counts as no name, and the spaces around the address are
// dropped. The host a.b.c then serves as name and folder, while the slug and the bundle identifier
// use a-b-c.
TEST_F(AppCommandsTest, AddNamesTheAppAfterItsHostWithoutName) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"app", "add", " https://a.b.c/x "},
                                                                   {"app", "add", "https://a.b.c/x", "--name", " \n "}}) {
        // The second round adds the same app again, so the record and the bundle of the first have
        // to go.
        setConfig("");
        fs::remove_all(apps());
        CommandOutput output = run(args);
        // The payload carries hotkey and tile as null when they are not given, while the config
        // table checked below leaves their keys out.
        EXPECT_EQ(output, (CommandOutput{0, "Added a.b.c\n  " + home + "/.local/share/quillbay/apps/a.b.c.app",
                                         JSONValue::Object{{"slug", "a-b-c"},
                                                           {"name", "a.b.c"},
                                                           {"url", "https://a.b.c/x"},
                                                           {"bundleIdentifier", "app.quillbay.web.a-b-c"},
                                                           {"hotkey", nullptr},
                                                           {"tile", nullptr}}}));
        EXPECT_EQ(text(),
                  "[apps.a-b-c]\n"
                  "url = \"https://a.b.c/x\"\n"
                  "name = \"a.b.c\"\n"
                  "bundle_id = \"app.quillbay.web.a-b-c\"\n");
        EXPECT_TRUE(fs::exists(apps() / "a.b.c.app/Contents/Info.plist"));
        // No hostBinary is set in this test; the bundle still gets its Info.plist, but no
        // executable.
        EXPECT_FALSE(fs::exists(apps() / "a.b.c.app/Contents/MacOS/QuillbayWebHost"));
    }
}

TEST_F(AppCommandsTest, AddStoresCanonicalChordTileAndScripts) {
    // Three of the values are stored in another form than typed: " Mail " loses its spaces,
    // opt+ctrl+m is reordered to ctrl+opt+m, and the alias max becomes fill.
    CommandOutput output = run({"app", "add", "https://mail.example.com", "--name", " Mail ", "--hotkey", "opt+ctrl+m",
                                "--tile", "max", "--css", "body{}", "--js", "go()"});
    EXPECT_EQ(output.message, "Added Mail\n  " + home + "/.local/share/quillbay/apps/Mail.app");
    EXPECT_EQ(text(),
              "[apps.mail]\n"
              "url = \"https://mail.example.com\"\n"
              "name = \"Mail\"\n"
              "bundle_id = \"app.quillbay.web.mail\"\n"
              "hotkey = \"ctrl+opt+m\"\n"
              "tile = \"fill\"\n"
              "user_css = \"body{}\"\n"
              "user_js = \"go()\"\n");
    // Without --icon the site is asked once, with the address as stored.
    EXPECT_EQ(iconRequests, std::vector<std::string>{"https://mail.example.com"});
}

struct AddFailure {
    std::vector<std::string> args;
    CommandOutput expected;
};

// Each failure must be found before the first write, so both the config text and the bundle folder
// are checked afterwards.
TEST_F(AppCommandsTest, AddFailuresBeforeRecordingChangeNothing) {
    // The apps work and post have display names unlike their slugs, so a clash with them can only
    // be found by name. Under case folding ß becomes ss, which makes STRASSE equal to Straße. The
    // [hotkeys] entry occupies ctrl+opt+e, which one row asks for in the other order, opt+ctrl+e.
    const std::string base =
        std::string(mailText) +
        "\n[apps.work]\nurl = \"https://work.example.com\"\nname = \"Work mail\"\nbundle_id = \"app.quillbay.web.work\"\n"
        "\n[apps.post]\nurl = \"https://post.example.com\"\nname = \"Straße\"\nbundle_id = \"app.quillbay.web.post\"\n"
        "\n[hotkeys]\n\"ctrl+opt+e\" = { bundle = \"app.quillbay.web.notes\" }\n";
    const std::vector<AddFailure> cases = {
        {{"app", "add", "ftp://x.org"}, failure(1, "“ftp://x.org” needs to be an http or https address.", "usage")},
        {{"app", "add", "https://m.example.com", "--name", "Mail"}, failure(6, "An app named Mail already exists.", "conflict")},
        {{"app", "add", "https://x.org", "--hotkey", "ctrl+opt+"}, failure(1, "“ctrl+opt+” has an empty hotkey piece.", "usage")},
        {{"app", "add", "https://x.org", "--hotkey", "ctrl+opt+cmd+space"},
         failure(6, "Ctrl+Alt+Super+Space is used by Quillbay itself.", "conflict")},
        // The check takes no target, so even the app the entry names cannot take its chord.
        {{"app", "add", "https://x.org", "--name", "Notes", "--hotkey", "opt+ctrl+e"}, failure(6, "Ctrl+Alt+E is already used.", "conflict")},
        {{"app", "add", "https://x.org", "--tile", "middle"}, failure(1, unknownTileMessage("middle"), "usage")},
        {{"app", "add", "https://x.org", "--name", ".."}, failure(1, "“..” cannot be used as an app name.", "usage")},
        // Control characters anywhere inside the name, C0 and C1 alike.
        {{"app", "add", "https://x.org", "--name", "Ma\nil"}, failure(1, "An app name cannot contain control characters.", "usage")},
        {{"app", "add", "https://x.org", "--name", "Tab\tName"}, failure(1, "An app name cannot contain control characters.", "usage")},
        {{"app", "add", "https://x.org", "--name", "Del\x7f"}, failure(1, "An app name cannot contain control characters.", "usage")},
        {{"app", "add", "https://x.org", "--name", "Next\u0085Line"}, failure(1, "An app name cannot contain control characters.", "usage")},
        // Another web app's display name, compared by case folding, even when the slugs differ.
        {{"app", "add", "https://x.org", "--name", "WORK MAIL"}, failure(6, "Another web app is already named Work mail.", "conflict")},
        {{"app", "add", "https://x.org", "--name", "STRASSE"}, failure(6, "Another web app is already named Straße.", "conflict")},
    };
    for (const auto& c : cases) {
        // Starting again from the same text keeps a case that wrongly records something from
        // affecting the next.
        setConfig(base);
        CommandOutput output = run(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(text(), base);
    }
    // One check after the loop is enough, because the loop never removes a folder that a stray
    // write would leave.
    EXPECT_FALSE(fs::exists(apps()));
}

TEST_F(AppCommandsTest, AddRefusesABundleThatBelongsToAnotherApp) {
    const fs::path plist = apps() / "Notes.app/Contents/Info.plist";
    // Ownership is read from CFBundleIdentifier in the plist. The new app would be
    // app.quillbay.web.notes, so com.example.notes marks the folder as someone else's.
    const std::string foreign =
        "<plist><dict><key>CFBundleIdentifier</key><string>com.example.notes</string></dict></plist>";
    write(plist, foreign);
    setConfig(mailText);
    EXPECT_EQ(run({"app", "add", "https://notes.example.com", "--name", "Notes"}),
              failure(6, "The bundle " + (apps() / "Notes.app").string() + " already belongs to com.example.notes.",
                      "conflict"));
    EXPECT_EQ(text(), mailText);
    EXPECT_EQ(read(plist), foreign);

    // A link to another web app's bundle is that bundle.
    fs::remove_all(apps() / "Notes.app");
    write(apps() / "Chat.app/Contents/Info.plist",
          "<plist><dict><key>CFBundleIdentifier</key><string>app.quillbay.web.chat</string></dict></plist>");
    // The identifier is read through the link and comes out as chat's. Writing to Notes.app here
    // would replace the files of Chat.app.
    fs::create_directory_symlink(apps() / "Chat.app", apps() / "Notes.app");
    EXPECT_EQ(run({"app", "add", "https://notes.example.com", "--name", "Notes"}).message,
              "The bundle " + (apps() / "Notes.app").string() + " already belongs to app.quillbay.web.chat.");
    EXPECT_EQ(text(), mailText);
    // Removes the link itself and leaves Chat.app in place.
    fs::remove(apps() / "Notes.app");

    // A bundle of the same identifier (left behind by an earlier app of this name) or a folder
    // without an identifier is written over.
    for (const std::string& leftover :
         {"<plist><dict><key>CFBundleIdentifier</key><string>app.quillbay.web.notes</string></dict></plist>"s, ""s}) {
        // Drops the notes record of the previous round, which would otherwise make the second add
        // a conflict.
        setConfig(mailText);
        fs::remove_all(apps() / "Notes.app");
        // The empty string stands for a folder without a plist: no file is written, and the next
        // line creates just the directory.
        if (!leftover.empty()) write(plist, leftover);
        fs::create_directories(apps() / "Notes.app/Contents");
        ASSERT_TRUE(run({"app", "add", "https://notes.example.com", "--name", "Notes"}).ok());
        EXPECT_NE(read(plist).find("<string>app.quillbay.web.notes</string>"), std::string::npos);
    }
}

// The desktop entry follows the command's home, not the process's $HOME.
TEST_F(AppCommandsTest, DesktopEntryGoesUnderTheCommandsHome) {
    // Anything that looked up $HOME instead of the command's home would leave its files here, so
    // the folder has to be empty at the end.
    const fs::path decoy = fs::path(home) / "decoy";
    fs::create_directories(decoy);
    const char* old = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("HOME", decoy.c_str(), 1);

    write(fs::path(home) / "host", "host program");
    hostBinary = (fs::path(home) / "host").string();
    const fs::path entry = fs::path(home) / ".local/share/applications/app.quillbay.web.mail.desktop";
    const CommandOutput added = run({"app", "add", "https://mail.example.com", "--name", "Mail"});
    // The entry is looked at between the two commands, since the remove deletes what the add
    // created. The results are kept in locals and checked once HOME is restored.
    const bool registered = fs::exists(entry);
    const CommandOutput removed = run({"app", "remove", "Mail", "--yes"});
    const bool unregistered = !fs::exists(entry);
    const bool decoyUntouched = fs::is_empty(decoy);

    // A HOME that was unset before is unset again, which is not the same as setting it to an empty
    // string.
    if (saved) {
        setenv("HOME", saved->c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    EXPECT_TRUE(added.ok()) << added.message;
    EXPECT_TRUE(registered);
    EXPECT_TRUE(removed.ok()) << removed.message;
    EXPECT_TRUE(unregistered);
    EXPECT_TRUE(decoyUntouched);
}

// The whole web app or nothing: a bundle that cannot be written leaves the document as it was.
TEST_F(AppCommandsTest, FailedBundleWriteKeepsNoRecord) {
    // A regular file at this path makes it impossible to create X.app below it. The arguments
    // themselves are valid, so the add gets as far as writing the bundle.
    write(fs::path(home) / ".local/share/quillbay/apps", "a file where the folder belongs");
    const std::string before = file.text();
    CommandOutput output = run({"app", "add", "https://x.org", "--name", "X"});
    EXPECT_EQ(output.exitCode, 8);
    EXPECT_EQ(output.message, "Could not write " + home + "/.local/share/quillbay/apps/X.app: not a directory.");
    EXPECT_EQ(output.payload, (JSONValue::Object{{"code", "failed"}}));
    EXPECT_EQ(file.text(), before);
}

TEST_F(AppCommandsTest, IconIsTheFileElseTheSiteElseTheFallback) {
    const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 1, 2, 3};
    // The s suffix keeps the zero bytes: the string has 8 characters, where one built from a plain
    // char pointer would end after the first 4.
    const std::string icns = "icns\0\0\0\x08"s;
    write(fs::path(home) / "own.icns", icns);

    ASSERT_TRUE(run({"app", "add", "https://a.org", "--name", "A", "--icon", home + "/own.icns"}).ok());
    // A readable file is copied byte for byte, and the site is then not asked at all.
    EXPECT_EQ(icon("A.app"), icns);
    EXPECT_TRUE(iconRequests.empty());

    siteIcon = png;
    // The named file does not exist, so the add still succeeds and the icon comes from the site. A
    // PNG answer is wrapped as ICNS before it is stored.
    ASSERT_TRUE(run({"app", "add", "https://b.org", "--name", "B", "--icon", home + "/missing.png"}).ok());
    EXPECT_EQ(icon("B.app"), bytes(ICNSWriter::wrappingPNG(png)));
    // Holds only the second address, which shows again that the first add made no request.
    EXPECT_EQ(iconRequests, std::vector<std::string>{"https://b.org"});

    // Site bytes that are not a PNG are stored as they came, without wrapping.
    siteIcon = std::vector<std::uint8_t>{'G', 'I', 'F'};
    ASSERT_TRUE(run({"app", "add", "https://c.org", "--name", "C", "--icon", home}).ok());  // a folder is no icon
    EXPECT_EQ(icon("C.app"), "GIF");

    using Answer = std::optional<std::vector<std::uint8_t>>;
    // No answer and an empty answer must both lead to the bundled icon.
    for (const Answer& answer : {Answer{}, Answer{std::vector<std::uint8_t>{}}}) {
        siteIcon = answer;
        // Clears the record of D so it can be added again; its bundle may stay, since one with the
        // same identifier is written over.
        setConfig("");
        ASSERT_TRUE(run({"app", "add", "https://d.org", "--name", "D"}).ok());
        EXPECT_EQ(icon("D.app"), bytes(BundledResources::fallbackIcon()));
    }
}

TEST_F(AppCommandsTest, ListShowsOnlyTheColumnsAnAppHas) {
    EXPECT_EQ(run({"app", "list"}), (CommandOutput{0, "No web apps yet.", JSONValue::Object{{"apps", JSONValue::Array{}}}}));
    // One app has only a tile and the other only a hotkey. A missing value takes no column, so the
    // third field is left-half for mail and ctrl+opt+d for Docs.
    setConfig(std::string(mailText) + "tile = \"left-half\"\n"
              "[apps.docs]\nurl = \"https://docs.example.com\"\nname = \"Docs\"\nbundle_id = \"d\"\nhotkey = \"ctrl+opt+d\"\n");
    CommandOutput output = run({"app", "list"});
    EXPECT_EQ(output.message, "mail\thttps://mail.example.com\tleft-half\nDocs\thttps://docs.example.com\tctrl+opt+d");
    EXPECT_EQ(output.payload.find("apps")->arrayValue()->size(), 2u);
}

TEST_F(AppCommandsTest, RemoveDeletesTableAndBundleOnly) {
    // The rule shares the key mail with the app, so a removal that matched on the key alone would
    // take it too.
    setConfig(std::string(mailText) + "\n[rules.mail]\ntile = \"fill\"\n");
    // Setting the config text creates no bundle; apply builds it, so the removal has something to
    // delete.
    ASSERT_TRUE(run({"apply"}).ok());
    ASSERT_TRUE(fs::exists(apps() / "mail.app"));

    // The app is found by its bundle identifier here, without regard to case, and the answer still
    // uses its name.
    EXPECT_EQ(run({"app", "remove", "APP.QUILLBAY.WEB.MAIL", "--yes"}),
              (CommandOutput{0, "Removed mail.", JSONValue::Object{{"slug", "mail"}}}));
    EXPECT_EQ(text(), "# apps\n[rules.mail]\ntile = \"fill\"\n");
    EXPECT_FALSE(fs::exists(apps() / "mail.app"));
    // The shared parent folder stays even when its last bundle is gone.
    EXPECT_TRUE(fs::exists(apps()));

    EXPECT_EQ(run({"app", "remove", "mail", "--yes"}), failure(5, "No web app named mail.", "not_found"));
    EXPECT_EQ(run({"app", "remove", "com.example.editor", "--yes"}),
              failure(5, "No web app named com.example.editor.", "not_found"));
}

// add, apply and remove agree on the folder of a name that holds path separators.
TEST_F(AppCommandsTest, EveryCommandFindsTheSameBundleFolder) {
    // The slash and the colon each become a hyphen in the folder name, giving "Work-Home- A.app",
    // while the message keeps the name as typed.
    ASSERT_EQ(run({"app", "add", "https://a.org", "--name", "Work/Home: A"}).message,
              "Added Work/Home: A\n  " + (apps() / "Work-Home- A.app").string());
    // Apply now has to work out the folder from the recorded name alone.
    fs::remove_all(apps() / "Work-Home- A.app");
    ASSERT_TRUE(run({"apply"}).ok());
    // Compares the whole listing, so a second folder under a different spelling would fail the
    // test as well.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(apps()), fs::directory_iterator()),
              std::vector<fs::path>{apps() / "Work-Home- A.app"});
    EXPECT_TRUE(run({"app", "remove", "Work/Home: A", "--yes"}).ok());
    EXPECT_TRUE(fs::is_empty(apps()));
}

TEST_F(AppCommandsTest, RemoveWithoutABundleOnDiskSucceeds) {
    // The app is only in the config, with no apply to build its bundle. The missing folder is no
    // error, and the table still goes.
    setConfig(mailText);
    EXPECT_TRUE(run({"app", "remove", "mail", "--yes"}).ok());
    EXPECT_EQ(text(), "# apps\n");
}

}  // namespace
}  // namespace qb
