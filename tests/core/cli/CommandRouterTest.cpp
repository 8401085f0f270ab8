// The router's shared machinery: confirmation of removing commands, errors turned into
// outputs, rendering, tile names, payloads and the small answers.
#include <gtest/gtest.h>

#include "RouterFixture.h"
#include "core/base/QuillbayError.h"
#include "core/cli/CommandPayloads.h"
#include "core/cli/HelpText.h"
#include "core/cli/RequireSlot.h"

namespace qb {
namespace {

// Drives the router through run() and compares the whole CommandOutput: exit status, message and
// JSON payload. A test first arranges the fixture's state: the config text, interactive and answer
// for the confirmation prompt, and withController plus controller for the running app. After a
// run, questions and text() show what was asked and what the config now holds. Tests without the
// fixture call the tile lookup, the config payload and the doctor status texts directly. The last
// test ties the changesConfig() flag to what the reading commands really do to the text.
constexpr std::string_view appsText =
    "# my apps\n"
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n";

TEST_F(RouterTest, RemovingWithoutYesOutsideATerminalIsCancelled) {
    setConfig(appsText);
    interactive = false;
    // A yes is ready here, so a cancelled result with an empty questions list shows that the
    // prompt was skipped, not declined.
    answer = true;
    EXPECT_EQ(run({"app", "remove", "Mail"}), failure(7, "Pass --yes to confirm.", "cancelled"));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(text(), appsText);
}

TEST_F(RouterTest, RemovingAsksInATerminal) {
    setConfig(appsText);
    interactive = true;
    answer = false;
    // No entry in appsText owns this chord, yet the result is cancelled and not not_found: the
    // question comes before the lookup.
    EXPECT_EQ(run({"hotkey", "unset", "ctrl+opt+m"}), failure(7, "Pass --yes to confirm.", "cancelled"));
    EXPECT_EQ(questions, std::vector<std::string>{"This removes something. Continue?"});

    answer = true;
    EXPECT_EQ(run({"app", "remove", "Mail"}),
              (CommandOutput{0, "Removed Mail.", JSONValue::Object{{"slug", "mail"}}}));
    // Only the app's table goes; the comment above it stays.
    EXPECT_EQ(text(), "# my apps\n");
}

TEST_F(RouterTest, YesNeverAsks) {
    setConfig(appsText);
    interactive = true;
    // The slug finds the app just as the name Mail does in the tests above.
    EXPECT_TRUE(run({"app", "remove", "mail", "--yes"}).ok());
    EXPECT_TRUE(questions.empty());
}

TEST_F(RouterTest, QuillbayErrorsKeepTheirStatusAndCode) {
    withController = true;
    // The constructor takes code, message, status, while failure() takes status, message, code.
    controller.error = QuillbayError("permission", "Allow Quillbay to move windows.", 4);
    EXPECT_EQ(run({"tile", "com.example.editor", "left"}), failure(4, "Allow Quillbay to move windows.", "permission"));
}

TEST_F(RouterTest, OtherErrorsAreFailures) {
    withController = true;
    // An error that brings no status or code of its own gets 8 and failed, and keeps only its
    // message.
    controller.crash = "The window went away.";
    EXPECT_EQ(run({"tile", "com.example.editor", "left"}), failure(8, "The window went away.", "failed"));
}

TEST_F(RouterTest, FileSystemErrorsGiveTheSystemsReasonAndPath) {
    // A plain file at ~/.tools makes it impossible to create the quillbay folder below it. The
    // expected message also shows ~ expanded to the home path.
    write(std::filesystem::path(home) / ".tools", "a file, not a folder");
    EXPECT_EQ(run({"skill", "install", "~/.tools"}),
              failure(8, "Not a directory: " + home + "/.tools/quillbay.", "failed"));
    EXPECT_EQ(text(), "");
}

TEST_F(RouterTest, RendersTextOrOneJSONObject) {
    CommandOutput missing = failure(5, "No web app named Nope.", "not_found");
    EXPECT_EQ(missing.rendered(false), "No web app named Nope.");
    // Keys come out in alphabetical order, ok is false because the status is 5, and the error's
    // code travels inside result.
    EXPECT_EQ(missing.rendered(true),
              R"({"exitCode":5,"message":"No web app named Nope.","ok":false,"result":{"code":"not_found"}})");
    // The --json flag leaves the CommandOutput itself unchanged; text or JSON is decided by the
    // argument to rendered().
    EXPECT_EQ(run({"--json", "app", "remove", "Nope", "--yes"}), missing);
    EXPECT_EQ(run({"version"}).rendered(true),
              R"({"exitCode":0,"message":"1.0.2","ok":true,"result":{"version":"1.0.2"}})");
    CommandOutput lines{0, "a\tb\n\"c\"", JSONValue::Object{}};
    // In a raw string literal the escapes are two characters each, so the real tab, line break and
    // quotes must be escaped, which keeps the object on one line.
    EXPECT_EQ(lines.rendered(true), R"({"exitCode":0,"message":"a\tb\n\"c\"","ok":true,"result":{}})");
}

TEST_F(RouterTest, SmallAnswers) {
    // No config is set in this test, so the help must equal the one rendered from default general
    // settings.
    const std::string help = HelpText::render(GeneralConfig{});
    EXPECT_EQ(run({"help"}), (CommandOutput{0, help, JSONValue::Object{{"help", help}}}));
    EXPECT_EQ(run({"--version"}), (CommandOutput{0, "1.0.2", JSONValue::Object{{"version", "1.0.2"}}}));
    // This must run before withController is set: the same command fails with 3 without a
    // controller and answers ok with one.
    EXPECT_EQ(run({"ping"}), failure(3, "Quillbay is not running.", "unavailable"));
    withController = true;
    EXPECT_EQ(run({"ping"}), (CommandOutput{0, "ok", JSONValue::Object{{"pong", true}}}));
}

// The refusal names the tiles there are (regression: "Unknown tile center." named none).
constexpr const char* tileList =
    " The tiles are left-half, right-half, top-half, bottom-half, left-third, center-third, right-third, "
    "left-two-thirds, right-two-thirds, top-left, top-right, bottom-left, bottom-right and fill.";

TEST(RequireSlotTest, AcceptsNamesAndAliasesRejectsOthers) {
    // Case and surrounding white space do not matter, and short aliases such as max and right lead
    // to the same slots as full names.
    EXPECT_EQ(requireSlot("Left-Half"), TileSlot::leftHalf);
    EXPECT_EQ(requireSlot("  left-half \n"), TileSlot::leftHalf);
    EXPECT_EQ(requireSlot("max"), TileSlot::fill);
    EXPECT_EQ(requireSlot("right"), TileSlot::rightHalf);
    for (std::string_view bad : {"middle", "", " Middle "}) {
        try {
            requireSlot(bad);
            // Without this line a call that accepted the name would skip the catch, and the test
            // would pass.
            ADD_FAILURE() << bad;
        } catch (const QuillbayError& error) {
            // The refusal quotes the input as given, so the spaces around " Middle " stay in the
            // message.
            EXPECT_EQ(error, QuillbayError::usage("Unknown tile " + std::string(bad) + "." + tileList));
        }
    }
}

TEST(CommandPayloadsTest, ConfigurationPayloads) {
    EXPECT_EQ(configJSON(QuillbayConfig{}).canonicalString(), R"({"apps":[],"layouts":[],"version":1})");

    QuillbayConfig config;
    WebAppRecord app;
    app.slug = "mail";
    app.spec.url = "https://mail.example.com";
    app.spec.name = "Mail";
    app.spec.bundleIdentifier = "app.quillbay.web.mail";
    app.spec.tile = "fill";
    config.apps.push_back(app);
    config.layouts.push_back(Layout{"B", {{"mail", "left-half"}, {"com.x.y", "fill"}}});
    // The native hotkey is in the config but not in the expected JSON, which carries only apps,
    // layouts and version.
    config.hotkeys.push_back(NativeHotkey{"ctrl+opt+t", "com.x.y"});
    // The app's hotkey was never set and appears as null instead of being dropped. Assignments
    // keep the order they were added in, while object keys are sorted.
    EXPECT_EQ(configJSON(config).canonicalString(),
              R"({"apps":[{"bundleIdentifier":"app.quillbay.web.mail","hotkey":null,"name":"Mail","slug":"mail",)"
              R"("tile":"fill","url":"https://mail.example.com"}],"layouts":[{"assignments":[{"target":"mail",)"
              R"("tile":"left-half"},{"target":"com.x.y","tile":"fill"}],"name":"B"}],"version":1})");
}

TEST(DoctorCheckTest, StatusTexts) {
    using S = DoctorCheck::Status;
    for (S status : {S::pass, S::warn, S::fail}) {
        // The two mappings must change together: a status whose text cannot be read back fails
        // here.
        EXPECT_EQ(DoctorCheck::statusFromText(DoctorCheck::statusText(status)), status);
    }
    // Unlike tile names, status texts are matched with their case, and an unknown text gives no
    // value instead of an error.
    EXPECT_EQ(DoctorCheck::statusFromText("PASS"), std::nullopt);
    EXPECT_EQ(DoctorCheck::statusFromText(""), std::nullopt);
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// The tool locks config.toml only for the commands that say they change it; a command that
// changes the text without saying so would write without the lock.
TEST_F(RouterTest, CommandsThatLeaveConfigAloneNeverChangeItsText) {
    // The Work layout gives the layout apply command below something to find.
    const std::string start = std::string(appsText) + "\n[layouts.Work]\n\"com.example.editor\" = \"left-half\"\n";
    setConfig(start);
    withController = true;
    const std::vector<std::vector<std::string>> readers = {
        {"help"}, {"version"}, {"app", "list"}, {"hotkey", "list"}, {"layout", "list"}, {"config", "show"},
        {"apply"}, {"doctor"}, {"ping"}, {"skill", "paths"}, {"tile", "com.example.editor", "left"},
        {"layout", "apply", "Work"},
    };
    for (const auto& arguments : readers) {
        // Checks the flag first and then the behaviour, so a command cannot pass by being flagged
        // rightly while still editing the text.
        EXPECT_FALSE(CommandParser::parse(arguments).command.changesConfig()) << testing::PrintToString(arguments);
        run(arguments);
        EXPECT_EQ(text(), start) << testing::PrintToString(arguments);
    }
    // These are only parsed, never run, so the placeholder arguments need not name anything that
    // exists.
    const std::vector<std::vector<std::string>> writers = {
        {"app", "add", "x"}, {"app", "remove", "x"}, {"hotkey", "set", "x", "y"}, {"hotkey", "unset", "x"},
        {"rule", "add", "x", "--tile", "left"}, {"rule", "remove", "x"}, {"layout", "save", "x"},
        {"skill", "install", "x"}, {"skill", "uninstall", "x"},
    };
    for (const auto& arguments : writers) {
        EXPECT_TRUE(CommandParser::parse(arguments).command.changesConfig()) << testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace qb
