// The answers of the commands that move windows (tile, layout apply), glides on: they come once
// every window is where the window manager put it, and say what could not be done: no window
// manager, a window the manager keeps where it is or that closes, a window that cannot shrink
// to its tile (which then grows inward and stays on the screen).
#include <gmock/gmock.h>

#include "AppModelFixture.h"
#include "core/tile/TileGeometry.h"

namespace qb::test {
namespace {

using namespace qb::sim::fixture;

constexpr std::int32_t mailPid = 105;
const Frame mainArea{0, 25, 1440, 875};

class MoveAnswerTest : public AppModelFixture {
protected:
    MoveAnswerTest() { config.general.animateTiles = true; }

    // Sends the command as the socket does; the reply lands in `reply`.
    void ask(std::vector<std::string> arguments) {
        reply.reset();
        model->handleRPCAsync(std::move(arguments), [this](RPCResponse response) { reply = std::move(response); });
    }
    // Runs the desktop in 5 ms steps until the reply came, at most `seconds`; the time it took.
    double awaitReply(double seconds = 10) {
        const double begin = desktop.clock.now();
        desktop.runUntilIdle();
        while (!reply && desktop.clock.now() - begin < seconds) desktop.advance(0.005);
        return desktop.clock.now() - begin;
    }
    std::string answer() const { return reply ? std::to_string(reply->exitCode) + " " + reply->message : "(none)"; }

    std::optional<RPCResponse> reply;
};

// The reply comes once the window reads back at its tile (the manager 30 ms behind the writes),
// never while it glides: a frame read at once is the tile's, and a layout saved at once has it.
// An app started by the tile answers once its first window is on its tile too.
TEST_F(MoveAnswerTest, TileAnswersOnceTheWindowIsOnItsTile) {
    desktop.window(shellWindow).writeLatency = 0.03;
    start();
    const Frame left = frameForTile(TileSlot::leftHalf, mainArea, config.general.tileGap);
    ask({"tile", "com.example.terminal", "left-half"});
    const double took = awaitReply();
    EXPECT_EQ(answer(), "0 Tiled com.example.terminal to left-half.");
    EXPECT_GE(took, TileMotion::duration + 0.03);
    EXPECT_EQ(desktop.frameOf(shellWindow), rect(left));
    const RPCResponse saved = model->handleRPC({"layout", "save", "Desk", "--json"});
    EXPECT_EQ(saved.message, "Saved layout Desk.");
    EXPECT_THAT(saved.payload, ::testing::HasSubstr(R"("target":"com.example.terminal","tile":"left-half")"));


    desktop.advance(AppModel::censusInterval);
    ask({"tile", "com.example.mail", "right-third"});
    desktop.runUntilIdle();
    desktop.addApp(mailPid, "com.example.mail", "Mail");
    const port::Rect opened{100, 100, 500, 400};
    const auto inbox = open(mailPid, "Inbox", opened);
    desktop.window(inbox).writeLatency = 0.03;
    while (desktop.frameOf(inbox) == opened && desktop.clock.now() < 1100) desktop.advance(0.005);
    EXPECT_FALSE(reply) << "answered as the census started the glide";
    awaitReply();
    EXPECT_EQ(answer(), "0 Tiled com.example.mail to right-third.");
    EXPECT_EQ(desktop.frameOf(inbox), rect(frameForTile(TileSlot::rightThird, mainArea, config.general.tileGap)));
}

// What the answer says when a window does not get to its tile: no window manager (nothing is
// moved or started), one that keeps the window where it is (told when the tool's wait is nearly
// up), a window that closes on the way.
TEST_F(MoveAnswerTest, ATileThatCannotBeDoneFailsWithWhy) {
    struct Case {
        const char* name;
        std::function<void(sim::SimDesktop&)> setup;
        std::vector<std::string> command;
        std::string answer;
        double within;  // seconds
    };
    const std::vector<Case> cases = {
        {"no window manager", [](sim::SimDesktop& d) { d.model.accessibilityTrusted = false; },
         {"tile", "com.example.terminal", "left-half"},
         "8 No window manager runs, so Quillbay cannot move windows.", 0.01},
        {"no window manager, app not running", [](sim::SimDesktop& d) { d.model.accessibilityTrusted = false; },
         {"tile", "com.example.mail", "left-half"}, "8 No window manager runs, so Quillbay cannot move windows.", 0.01},
        {"kept where it is", [](sim::SimDesktop& d) { d.window(shellWindow).frozen = true; },
         {"tile", "com.example.terminal", "left-half"},
         "8 The window manager did not move com.example.terminal's window to left-half.", 4.01},
        {"kept where it is, --timeout 2", [](sim::SimDesktop& d) { d.window(shellWindow).frozen = true; },
         {"--timeout", "2", "tile", "com.example.terminal", "left-half"},
         "8 The window manager did not move com.example.terminal's window to left-half.", 1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop d;
        populateStandardDesktop(d);
        c.setup(d);
        AppModel app(d.ports(), config, {UserFolders(home)});
        d.runUntilIdle();
        d.journal.clear();
        reply.reset();
        app.handleRPCAsync(c.command, [this](RPCResponse response) { reply = std::move(response); });
        const double begin = d.clock.now();
        d.runUntilIdle();
        while (!reply && d.clock.now() - begin < 10) d.advance(0.005);
        EXPECT_EQ(answer(), c.answer);
        EXPECT_NEAR(d.clock.now() - begin, c.within, 0.02);
        if (!d.model.accessibilityTrusted) {
            EXPECT_THAT(d.journalLines(), ::testing::IsEmpty());
        }
    }

    start();
    ask({"tile", "com.example.terminal", "left-half"});
    desktop.advance(0.1);
    desktop.model.closeWindow(shellWindow);
    awaitReply();
    EXPECT_EQ(answer(), "8 com.example.terminal's window closed before it reached left-half.");
}

// A window whose minimum size is larger than its tile keeps the tile's outer edge and grows
// inward, inside the work area, and the answer says how large it is at least: a tile names it
// "it", a layout names each app; a chord's move says it in a toast beside the window.
TEST_F(MoveAnswerTest, AWindowThatCannotShrinkToItsTileStaysOnTheScreenAndIsTold) {
    writeConfig("version = 1\n[general]\nanimate_tiles = true\n"
                "[layouts.Desk]\n\"com.example.terminal\" = \"right-third\"\n\"com.example.editor\" = \"left-half\"\n");
    desktop.window(shellWindow).sizeHints = port::SizeHints{port::Size{900, 300}, std::nullopt, {1, 1}};
    desktop.window(notesWindow).sizeHints = port::SizeHints{port::Size{1000, 900}, std::nullopt, {1, 1}};
    launch();

    ask({"tile", "com.example.terminal", "right-third"});
    awaitReply();
    EXPECT_EQ(answer(), "0 Tiled com.example.terminal to right-third; it is at least 900 pixels wide.");
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{540, 25, 900, 875}));

    ask({"layout", "apply", "Desk"});
    awaitReply();
    EXPECT_EQ(answer(), "0 Applied Desk; com.example.terminal is at least 900 pixels wide; com.example.editor is at "
                        "least 1000 pixels wide and 900 pixels tall.");
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 1000, 900}));
    EXPECT_EQ(model->overlay().notice(), "");

    desktop.window(shellWindow).frame = port::Rect{0, 25, 720, 875};
    desktop.focus(shellWindow);
    model->moveFocused(Direction::right);
    desktop.runUntilIdle();
    EXPECT_EQ(model->overlay().notice(), "com.example.terminal is at least 900 pixels wide.");
    desktop.advance(1);
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{540, 25, 900, 875}));
}

}  // namespace
}  // namespace qb::test
