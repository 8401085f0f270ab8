// rule add and rule remove: web apps carry their own tile; everything else is a rule table.
#include <gtest/gtest.h>

#include "core/cli/RequireSlot.h"
#include "RouterFixture.h"

namespace qb {
namespace {

// The key, the name and the bundle id all differ, so an expected text shows which of them a
// command wrote. The text ends inside the app's table, which lets a test append further keys
// directly.
constexpr std::string_view mailText =
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n";

// The answer names the app as stored (`shown`: the web app's name, the app's id) and where it
// opens; the payload keeps the target as typed.
CommandOutput opens(const std::string& target, const std::string& tile, const std::string& shown,
                    const std::string& where) {
    return CommandOutput{0, shown + " opens on " + where + ".", JSONValue::Object{{"target", target}, {"tile", tile}}};
}
// For a rule without display or title the place is just the tile, so the same word fills both the
// sentence and the payload.
CommandOutput opens(const std::string& target, const std::string& tile, const std::string& shown) {
    return opens(target, tile, shown, tile);
}

CommandOutput removed(const std::string& target) {
    return CommandOutput{0, "Removed the rule for " + target + ".", JSONValue::Object{{"target", target}}};
}

TEST_F(RouterTest, RuleAddForAWebAppSetsItsTile) {
    setConfig(mailText);
    // The tile is matched without regard to case and stored in its canonical spelling: "Left-Half"
    // is written and reported as "left-half".
    EXPECT_EQ(run({"rule", "add", "Mail", "--tile", "Left-Half"}), opens("Mail", "left-half", "Mail"));
    EXPECT_EQ(text(), std::string(mailText) + "tile = \"left-half\"\n");
}

// The rule an earlier --display or --title wrote would keep winning over the app's own tile.
TEST_F(RouterTest, RuleAddWithoutTitleOrDisplayDropsTheAppsOlderRule) {
    // An unrelated rule that follows the app, there to show that neither command touches it.
    const std::string others =
        "\n[rules.notes]\n"
        "bundle = \"com.example.notes\"\n"
        "tile = \"fill\"\n";
    setConfig(std::string(mailText) + "tile = \"fill\" # mine\n" + others);
    // This has to stop the test on failure, since the next command is about removing the rule
    // written here. With a display or title the app's own tile stays at "fill" and the new table
    // goes to the end of the file.
    ASSERT_EQ(run({"rule", "add", "Mail", "--tile", "right-half", "--display", "2", "--title", "Inbox"}),
              opens("Mail", "right-half", "Mail", "right-half of display 2, for titles matching \"Inbox\""));
    EXPECT_EQ(text(), std::string(mailText) + "tile = \"fill\" # mine\n" + others +
                          "\n[rules.mail]\n"
                          "bundle = \"app.quillbay.web.mail\"\n"
                          "title = \"Inbox\"\n"
                          "tile = \"right-half\"\n"
                          "display = 2\n");

    // One command does two things here: it changes the app's tile in place, keeping the comment
    // behind it, and it takes out the [rules.mail] table that the previous command added.
    EXPECT_EQ(run({"rule", "add", "Mail", "--tile", "left-half"}), opens("Mail", "left-half", "Mail"));
    // The blank line before the removed table stays.
    EXPECT_EQ(text(), std::string(mailText) + "tile = \"left-half\" # mine\n" + others + "\n");

    // A hand-written rule naming the web app through `app` is its rule too.
    setConfig(std::string(mailText) + "\n[rules.mail] # by hand\napp = \"MAIL\"\ntile = \"fill\"\ndisplay = 2\n" + others);
    // The app is found by its key "mail" as well as by its name, and the rule's "MAIL" matches
    // whatever its case. "left" is accepted as another word for left-half. The comment on the
    // removed header goes with the table.
    EXPECT_EQ(run({"rule", "add", "mail", "--tile", "left"}), opens("mail", "left-half", "Mail"));
    EXPECT_EQ(text(), std::string(mailText) + "tile = \"left-half\"\n" + others);
}

// A table of the slug's name that places another app is not this web app's rule.
TEST_F(RouterTest, RuleAddKeepsAnotherAppsRuleOfTheSameName) {
    const std::string desktopMail =
        "\n[rules.mail]\n"
        "bundle = \"org.gnome.Evolution\"\n"
        "tile = \"fill\"\n";
    setConfig(std::string(mailText) + desktopMail);
    EXPECT_EQ(run({"rule", "add", "Mail", "--tile", "left-half"}), opens("Mail", "left-half", "Mail"));
    // The new key joins the app's table above the blank line, so the rule's header keeps its
    // distance from the table before it.
    EXPECT_EQ(text(), std::string(mailText) + "tile = \"left-half\"\n" + desktopMail);
}

TEST_F(RouterTest, RuleAddWithADisplayWritesARuleAndKeepsTheAppsTile) {
    setConfig(mailText);
    // "max" is another word for fill. The title is stored exactly as typed, even with its unclosed
    // parenthesis, and no tile key appears in the app's table because the placement now belongs to
    // the rule.
    EXPECT_EQ(run({"rule", "add", "mail", "--tile", "max", "--display", "2", "--title", "^Inbox ("}),
              opens("mail", "fill", "Mail", "fill of display 2, for titles matching \"^Inbox (\""));
    EXPECT_EQ(text(), std::string(mailText) +
                          "\n[rules.mail]\n"
                          "bundle = \"app.quillbay.web.mail\"\n"
                          "title = \"^Inbox (\"\n"
                          "tile = \"fill\"\n"
                          "display = 2\n");
}

TEST_F(RouterTest, RuleAddForABundleAndItsFailures) {
    EXPECT_EQ(run({"rule", "add", "com.example.editor", "--tile", "right-half"}),
              opens("com.example.editor", "right-half", "com.example.editor"));
    // The table name is the bundle id with hyphens for dots, since a bare dotted name in a TOML
    // header would mean nested tables. The real id is kept in the bundle key.
    EXPECT_EQ(text(), "[rules.com-example-editor]\nbundle = \"com.example.editor\"\ntile = \"right-half\"\n");
    // The same id again is overwritten key by key.
    EXPECT_TRUE(run({"rule", "add", "com.example.editor", "--tile", "fill"}).ok());
    EXPECT_EQ(text(), "[rules.com-example-editor]\nbundle = \"com.example.editor\"\ntile = \"fill\"\n");

    // A bundle id needs no entry in the configuration, but a plain name has to belong to a known
    // app.
    EXPECT_EQ(run({"rule", "add", "My Editor", "--tile", "fill"}), failure(5, "No app named My Editor.", "not_found"));
    // The app is just as unknown as in the line above, yet the answer is the usage error: the tile
    // is checked before the target is looked up.
    EXPECT_EQ(run({"rule", "add", "My Editor", "--tile", "middle"}), failure(1, unknownTileMessage("middle"), "usage"));
}

TEST_F(RouterTest, RuleRemoveForAWebAppNeverFails) {
    // This rule names neither a bundle nor an app. It counts as the web app's rule through its
    // table name alone.
    setConfig(std::string(mailText) + "tile = \"fill\"\n\n[rules.mail]\ntile = \"left-half\"\ndisplay = 2\n");
    EXPECT_EQ(run({"rule", "remove", "Mail", "--yes"}), removed("Mail"));
    // Both placements are gone, the app's tile and the rule table. The blank line that stood
    // before the table remains.
    EXPECT_EQ(text(), std::string(mailText) + "\n");
    // The second run has nothing left to remove and still succeeds, because the web app itself
    // exists. A target without a web app gets not_found in that case.
    EXPECT_EQ(run({"rule", "remove", "Mail", "--yes"}), removed("Mail"));
}

TEST_F(RouterTest, RuleRemoveFindsBundleRulesByBundleOrId) {
    // The second table has the name that rule add would derive from com.example.editor, but it
    // places com.other. Removing com.example.editor must therefore take the first table, found by
    // its bundle, and leave the second.
    setConfig(
        "[rules.editor]\nbundle = \"com.example.editor\"\ntile = \"fill\"\n"
        "\n[rules.com-example-editor]\nbundle = \"com.other\"\ntile = \"fill\"\n"
        "\n[rules.notes]\napp = \"notes\"\ntile = \"fill\"\n");
    EXPECT_EQ(run({"rule", "remove", "com.example.editor", "--yes"}), removed("com.example.editor"));
    // Removing the first table also takes the blank line after it, so the file now starts directly
    // with the next header.
    EXPECT_EQ(text(),
              "[rules.com-example-editor]\nbundle = \"com.other\"\ntile = \"fill\"\n"
              "\n[rules.notes]\napp = \"notes\"\ntile = \"fill\"\n");
    EXPECT_EQ(run({"rule", "remove", "notes", "--yes"}), removed("notes"));
    EXPECT_EQ(run({"rule", "remove", "notes", "--yes"}), failure(5, "No rule for notes.", "not_found"));
    EXPECT_EQ(run({"rule", "remove", "org.none", "--yes"}), failure(5, "No rule for org.none.", "not_found"));
    // The fixture is not interactive, so a missing --yes ends the command. No rule exists for
    // org.none either, yet the answer is "cancelled", which shows that confirmation comes before
    // the lookup.
    EXPECT_EQ(run({"rule", "remove", "org.none"}), failure(7, "Pass --yes to confirm.", "cancelled"));
}

}  // namespace
}  // namespace qb
