// tile, layout save, layout apply and layout list: the controller is reached only through
// its interface, and without it the commands end before anything else is looked at.
#include <gtest/gtest.h>

#include "core/cli/RequireSlot.h"
#include "RouterFixture.h"

namespace qb {
namespace {

// B stands before A so that a sorted list would differ from document order. The editor's id is
// quoted because its dots would otherwise split it into nested keys.
constexpr std::string_view mailText =
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "name = \"Mail\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n"
    "\n"
    "[layouts.B]\n"
    "mail = \"left-half\"\n"
    "\n"
    "[layouts.A]\n"
    "\"com.example.editor\" = \"fill\"\n";

TEST_F(RouterTest, WindowCommandsNeedTheApp) {
    setConfig(mailText);
    // Some rows carry a second mistake: an unknown app with an unknown tile, or a layout that does
    // not exist. They still give exit code 3, because the missing controller is noticed before the
    // arguments are examined.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"tile", "Mail", "left-half"}, "Open Quillbay to move windows."},
        {{"tile", "no such app", "middle"}, "Open Quillbay to move windows."},
        {{"layout", "save", "Work"}, "Open Quillbay to save the current layout."},
        {{"layout", "apply", "Nope"}, "Open Quillbay to apply a layout."},
        {{"ping"}, "Quillbay is not running."},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(run(args), failure(3, message, "unavailable")) << testing::PrintToString(args);
    }
    EXPECT_EQ(text(), mailText);
}

TEST_F(RouterTest, TileResolvesTheTargetAndCallsTheController) {
    setConfig(mailText);
    withController = true;
    // The answer repeats the name as typed, while the controller receives the web app's bundle id.
    // "max" reaches both in its canonical form, "fill".
    EXPECT_EQ(run({"tile", "Mail", "max"}),
              (CommandOutput{0, "Tiled Mail to fill.", JSONValue::Object{{"target", "Mail"}, {"tile", "fill"}}}));
    // A bundle id that the configuration does not mention is passed on unchanged, and the display
    // is added to the recorded call only because it was given.
    EXPECT_TRUE(run({"tile", "com.example.editor", "Left", "--display", "2"}).ok());
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"snap app.quillbay.web.mail fill", "snap com.example.editor left-half 2"}));

    EXPECT_EQ(run({"tile", "Mail", "middle"}), failure(1, unknownTileMessage("middle"), "usage"));
    EXPECT_EQ(run({"tile", "My Editor", "fill"}), failure(5, "No app named My Editor.", "not_found"));
    // Neither failure reached the controller: the count is still the two calls from above.
    EXPECT_EQ(controller.calls.size(), 2u);
    EXPECT_EQ(text(), mailText);
}

TEST_F(RouterTest, LayoutSaveWritesWhatTheControllerCaptured) {
    withController = true;
    // No name is set here; it comes from the command line. One target is an app key and the other
    // a bundle id, because the two are written differently.
    controller.captured.assignments = {{"mail", "left-half"}, {"com.example.editor", "right-half"}};
    EXPECT_EQ(run({"layout", "save", "Work"}),
              (CommandOutput{0, "Saved layout Work.",
                             JSONValue::Object{{"name", "Work"},
                                               {"assignments", JSONValue::Array{
                                                                   JSONValue::Object{{"target", "mail"}, {"tile", "left-half"}},
                                                                   JSONValue::Object{{"target", "com.example.editor"},
                                                                                     {"tile", "right-half"}},
                                                               }}}}));
    // The captured order is kept, and the target with dots is quoted so that it reads back as a
    // single key.
    EXPECT_EQ(text(), "[layouts.Work]\nmail = \"left-half\"\n\"com.example.editor\" = \"right-half\"\n");

    // An error from the controller becomes the command's own output: its message is kept, with
    // exit code 8 and the code "failed".
    controller.error = QuillbayError::failed("No windows to save.");
    EXPECT_EQ(run({"layout", "save", "Other"}), failure(8, "No windows to save.", "failed"));
    // The document changes only after a successful capture, so a failed save adds no empty
    // [layouts.Other] table.
    EXPECT_EQ(text(), "[layouts.Work]\nmail = \"left-half\"\n\"com.example.editor\" = \"right-half\"\n");
}

TEST_F(RouterTest, LayoutApplyNeedsAnExactName) {
    setConfig(mailText);
    withController = true;
    // The layout is called B, and the lower-case name is refused before the controller is asked.
    // That is why just one call is recorded at the end.
    EXPECT_EQ(run({"layout", "apply", "b"}), failure(5, "No layout named b.", "not_found"));
    EXPECT_EQ(run({"layout", "apply", "B"}), (CommandOutput{0, "Applied B.", JSONValue::Object{{"name", "B"}}}));
    EXPECT_EQ(controller.calls, std::vector<std::string>{"apply B"});
}

TEST_F(RouterTest, LayoutListKeepsDocumentOrder) {
    EXPECT_EQ(run({"layout", "list"}),
              (CommandOutput{0, "No layouts yet.", JSONValue::Object{{"layouts", JSONValue::Array{}}}}));
    setConfig(mailText);
    CommandOutput output = run({"layout", "list"});
    EXPECT_EQ(output.message, "B\nA");
    // The canonical form puts "assignments" before "name" in each object, but the arrays stay in
    // document order, with B first.
    EXPECT_EQ(output.payload.canonicalString(),
              R"({"layouts":[{"assignments":[{"target":"mail","tile":"left-half"}],"name":"B"},)"
              R"({"assignments":[{"target":"com.example.editor","tile":"fill"}],"name":"A"}]})");
}

}  // namespace
}  // namespace qb
