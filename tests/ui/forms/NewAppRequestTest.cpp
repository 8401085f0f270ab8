// The new-web-app form's request, previews and reading of the reply.
#include <gtest/gtest.h>

#include "ui/forms/NewAppRequest.h"

namespace qb {
namespace {

using Words = std::vector<std::string>;

// Checks the text rules behind the form, from what is typed to what the finished command reports.
// Raw field texts go in, and out come the command's words, the permission to add, the tile letter
// and the previews; an exit status and message then become an outcome. The functions are called
// without a form or a command running, and no test depends on another.
TEST(NewAppRequest, ArgumentVectorCarriesOnlyFilledFieldsTrimmed) {
    // The fields are address, name, hotkey and tile. A field of blanks drops its flag together
    // with its value, so " ", "\t" and "\n" after "x" leave just app, add and x. Trimming is the
    // sole change: LEFT keeps its case.
    const std::vector<std::pair<NewAppRequest::Fields, Words>> cases = {
        {{"https://example.com", "", "", ""}, {"app", "add", "https://example.com"}},
        {{"  https://example.com\n", " example ", "", ""},
         {"app", "add", "https://example.com", "--name", "example"}},
        {{"example.com", "Mail", " opt+cmd+m ", "LEFT"},
         {"app", "add", "example.com", "--name", "Mail", "--hotkey", "opt+cmd+m", "--tile", "LEFT"}},
        {{"x", " ", "\t", "\n"}, {"app", "add", "x"}},
        // A name that looks like an option stays one word after its flag.
        {{"x", "--yes", "", ""}, {"app", "add", "x", "--name", "--yes"}},
    };
    for (const auto& [fields, words] : cases) EXPECT_EQ(NewAppRequest::argv(fields), words) << fields.url;
}

TEST(NewAppRequest, AddNeedsMoreThanBlanksInTheAddress) {
    EXPECT_FALSE(NewAppRequest::canAdd(""));
    EXPECT_FALSE(NewAppRequest::canAdd("   \n\t"));
    // One visible character is enough; whether it makes a usable address is not judged here.
    EXPECT_TRUE(NewAppRequest::canAdd(" h"));
}

TEST(NewAppRequest, MonogramFollowsTheTrimmedName) {
    EXPECT_EQ(NewAppRequest::mark(" example "), "E");
    // W stands in for a name that is empty once trimmed.
    EXPECT_EQ(NewAppRequest::mark(""), "W");
    EXPECT_EQ(NewAppRequest::mark("   "), "W");
    EXPECT_EQ(NewAppRequest::mark("ärzte"), "Ä");
    // Upper-casing follows Unicode and can lengthen the text, so a mark may have more than one
    // character.
    EXPECT_EQ(NewAppRequest::mark("ßig"), "SS");
}

TEST(NewAppRequest, PreviewsShowOnlyWhatParses) {
    EXPECT_EQ(NewAppRequest::hotkeyPreview("opt+cmd+m"), (std::vector<std::string>{"Alt", "Super", "M"}));
    // Modifiers without a key are no chord, and the preview is then empty rather than partial.
    EXPECT_TRUE(NewAppRequest::hotkeyPreview("opt+cmd").empty());
    EXPECT_TRUE(NewAppRequest::hotkeyPreview("mail").empty());
    EXPECT_TRUE(NewAppRequest::hotkeyPreview("").empty());
    EXPECT_EQ(NewAppRequest::tilePreview("LEFT"), TileSlot::leftHalf);
    EXPECT_EQ(NewAppRequest::tilePreview(" left-half "), TileSlot::leftHalf);
    EXPECT_EQ(NewAppRequest::tilePreview("middle-ish"), std::nullopt);
}

TEST(NewAppRequest, OutcomeIsDecidedByTheExitStatus) {
    struct Case {
        int exitCode;
        std::string message;
        std::string typedName;
        NewAppRequest::Outcome expected;
    };
    // The typed name, trimmed, wins over the one in the message. Otherwise the name is the first
    // line without its leading "Added", even when that word is repeated, and the path is the
    // trimmed second line; later lines are ignored. Status 0 is a success even with an empty
    // message.
    const std::vector<Case> cases = {
        {0, "Added Mail\n  /h/.local/share/quillbay/apps/Mail.app", "", {true, "Mail", "/h/.local/share/quillbay/apps/Mail.app"}},
        {0, "Added Mail\n  /p.app", "  My Mail ", {true, "My Mail", "/p.app"}},
        {0, "Added Mail", "", {true, "Mail", ""}},
        {0, "", "", {true, "", ""}},
        {0, "Added Added Box\n\t/p.app\t\nmore", "", {true, "Box", "/p.app"}},
        // A failing command: nothing is shown as added, whatever the message.
        {2, "Could not read hotkey opt+.", "Mail", {false, "", ""}},
        {8, "", "", {false, "", ""}},
    };
    for (const Case& c : cases) {
        const auto got = NewAppRequest::outcome(c.exitCode, c.message, c.typedName);
        EXPECT_EQ(got.succeeded, c.expected.succeeded) << c.message;
        EXPECT_EQ(got.addedName, c.expected.addedName) << c.message;
        EXPECT_EQ(got.addedPath, c.expected.addedPath) << c.message;
    }
}

}  // namespace
}  // namespace qb
