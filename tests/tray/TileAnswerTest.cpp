// The answers of `quillbay tile` and `layout apply` on the real desktop with glides on, as a
// script reads them: they come once the window is on its tile, so a frame read or a layout
// saved right after sees it there; a window that cannot shrink to its tile stays on the screen
// and the answer says so; without a window manager the command fails and says why.
#include <cmath>

#include "TrayAppFixture.h"
#include "ipc/IPCClient.h"

namespace qb::tray::test {
namespace {

// The test's configuration with glides on, as a fresh configuration has them.
const std::string glidingConfig = [] {
    std::string text = baseConfig;
    text.replace(text.find("animate_tiles = false"), std::string("animate_tiles = false").size(), "animate_tiles = true");
    return text;
}();

class TileAnswerTest : public TrayAppFixture {
protected:
    void SetUp() override {
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeFile(configPath(), glidingConfig);
    }

    // The window's frame as the server has it this moment, the manager's decorations included.
    std::optional<ServerRect> onServer(const Client& client) {
        return ServerWindow(connection().xcb(), client.window).outside();
    }
    // The command sent straight over the app's socket, as a script's next line is the moment
    // the last answered: without the tool's own start, which takes about as long as a glide.
    RPCResponse askApp(std::vector<std::string> arguments) {
        const IPCReply reply =
            IPCClient::request((home_ / "run/quillbay/quillbay.sock").string(), {"test", std::move(arguments)}, 30);
        return reply.response.value_or(RPCResponse{"", -1, "no reply", "{}"});
    }
    static ServerRect whole(const port::Rect& r) {
        return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)), int(std::lround(r.height))};
    }
};

bool operator==(const ServerRect& a, const ServerRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Twenty tiles back and forth, each frame read the moment the answer comes: every one is the
// tile's.
TEST_F(TileAnswerTest, AFrameReadRightAfterTheAnswerIsTheTiles) {
    Client& term = openTerm("org.example.Term");
    AppProcess& app = startApp();
    int exact = 0;
    std::string misses;
    for (int round = 0; round < 20; ++round) {
        const bool left = round % 2 == 0;
        const auto tiled = quillbay({"tile", "org.example.Term", left ? "left-half" : "right-half"});
        const auto frame = onServer(term);
        ASSERT_EQ(tiled.exitCode, 0) << tiled.stderr;
        ASSERT_EQ(tiled.stdout, std::string("Tiled org.example.Term to ") + (left ? "left-half" : "right-half") + ".\n");
        if (frame && *frame == whole(left ? leftHalf : rightHalf)) {
            ++exact;
        } else {
            misses += " " + std::to_string(round) + ":" + (frame ? text(*frame) : "none");
        }
    }
    EXPECT_EQ(exact, 20) << "rounds read elsewhere:" << misses;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// `tile xterm ...; layout save x`, twenty times: the layout saved right after the answer holds
// the xterm's tile (a few pixels short of it, in character cells) every time.
TEST_F(TileAnswerTest, ALayoutSavedRightAfterTheAnswerHoldsTheTile) {
    openProgram({"xterm", "-geometry", "80x24+200+150"});
    AppProcess& app = startApp();
    int saved = 0;
    std::string misses;
    for (int round = 0; round < 20; ++round) {
        const std::string slot = round % 2 == 0 ? "left-half" : "right-half";
        const auto tiled = quillbay({"tile", "xterm", slot});
        ASSERT_EQ(tiled.exitCode, 0) << tiled.stderr;
        const RPCResponse layout = askApp({"layout", "save", "x"});
        if (layout.message == "Saved layout x." &&
            readFile(configPath()).find("[layouts.x]\ndebian-xterm = \"" + slot + "\"\n") != std::string::npos) {
            ++saved;
        } else {
            misses += " " + std::to_string(round) + ":" + layout.message;
        }
    }
    EXPECT_EQ(saved, 20) << "rounds without the tile:" << misses;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// gtk3-demo at 125 % (at least 471 pixels wide) is wider than a third of a laptop's screen: on
// the right third it keeps the screen's right edge and grows to the left, and the answer says
// how wide it is at least. gtk3-widget-factory (at least 1366 x 741) on the left half keeps the
// left edge and grows to the right.
TEST_F(TileAnswerTest, AWindowThatCannotShrinkToItsTileStaysOnTheScreenAndTheAnswerSaysSo) {
    Client& demo = openProgram({"gtk3-demo"}, {"NO_AT_BRIDGE=1", "GDK_DPI_SCALE=1.25"});
    Client& factory = openProgram({"gtk3-widget-factory"}, {"NO_AT_BRIDGE=1"});
    AppProcess& app = startApp();
    const auto screen = x11test::X11TestServer::firstMonitor();
    const auto minimumWidth = [&](const Client& client) {
        const auto hints = desktop().accessibility().sizeHints(client.element());
        return hints && hints->minimum ? int(std::lround(hints->minimum->width)) : 0;
    };
    const int demoWidth = minimumWidth(demo);
    ASSERT_GT(demoWidth, screen.width / 3) << "gtk3-demo fits a third of this screen";

    auto tiled = quillbay({"tile", "gtk3-demo", "right-third"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr;
    EXPECT_EQ(tiled.stdout,
              "Tiled gtk3-demo to right-third; it is at least " + std::to_string(demoWidth) + " pixels wide.\n");
    auto frame = onServer(demo);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, screen.width - demoWidth) << text(*frame);
    EXPECT_EQ(frame->right(), screen.width) << text(*frame);

    const int factoryWidth = minimumWidth(factory);
    ASSERT_GT(factoryWidth, screen.width / 2) << "gtk3-widget-factory fits half of this screen";
    tiled = quillbay({"tile", "gtk3-widget-factory", "left-half"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr;
    EXPECT_EQ(tiled.stdout, "Tiled gtk3-widget-factory to left-half; it is at least " + std::to_string(factoryWidth) +
                                " pixels wide.\n");
    frame = onServer(factory);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 0) << text(*frame);
    EXPECT_EQ(frame->width, factoryWidth) << text(*frame);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// With the window manager gone (ended as a crash ends it, its lists left on the root), a tile
// fails and says why, and starts nothing.
TEST_F(TileAnswerTest, WithoutAWindowManagerATileFailsAndSaysWhy) {
    openTerm("org.example.Term");
    writeCountingApp("qb-count");
    AppProcess& app = startApp();
    if (!server().killManager()) GTEST_SKIP() << "the test ends openbox only";
    std::shared_ptr<void> restart(nullptr, [](void*) { server().restartManager(); });
    const auto tiled = quillbay({"tile", "org.example.Term", "left-half"});
    EXPECT_EQ(tiled.exitCode, 8);
    EXPECT_EQ(tiled.stderr, "No window manager runs, so Quillbay cannot move windows.\n");
    const auto counted = quillbay({"tile", "qb-count", "left-half"});
    EXPECT_EQ(counted.stderr, "No window manager runs, so Quillbay cannot move windows.\n");
    EXPECT_EQ(runsOf("qb-count"), 0u);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
