// An app that runs a process per window (xterm), end to end: what acts on "the app" takes its
// window in front, whichever of its processes shows it. Three real xterms, the third in front;
// the built `quillbay tile` and an app hotkey typed through the X server. CTest runs these under
// openbox, kwin_x11 and marco.
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class FrontWindowTest : public TrayAppFixture {
protected:
    // Three xterms, one process each, opened in this order at distinct places; the third is
    // activated last, so it is in front.
    std::vector<Client*> threeXterms() {
        std::vector<Client*> out;
        const char* places[] = {"60x20+40+60", "60x20+300+200", "60x20+560+340"};
        for (const char* place : places) out.push_back(&openProgram({"xterm", "-geometry", place}));
        activate(*out[2]);
        return out;
    }

    // Where the window is now, once the window manager has handled everything asked before.
    std::optional<port::Rect> settledFrame(const Client& client) {
        x11test::ManagerBarrier barrier(connection());
        EXPECT_TRUE(waitUntil([&] { return barrier.answered(); }));
        return frameOf(client);
    }

    // The window fills the left screen's bottom-left quarter, give or take the character cells
    // xterm keeps whole.
    static bool inBottomLeft(const std::optional<port::Rect>& f) {
        return f && f->x == 0 && f->width <= 640 && f->width > 600 && f->y >= 540 && f->y < 580 &&
               f->y + f->height <= 1080 && f->y + f->height > 1040;
    }
};

TEST_F(FrontWindowTest, TileMovesTheXtermInFront) {
    AppProcess& app = startApp();
    const auto xterms = threeXterms();
    const auto first = settledFrame(*xterms[0]);
    const auto second = settledFrame(*xterms[1]);

    const auto tiled = quillbay({"tile", "xterm", "bottom-left"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_EQ(tiled.stdout, "Tiled xterm to bottom-left.\n");
    EXPECT_TRUE(waitUntil([&] { return inBottomLeft(frameOf(*xterms[2])); }, 5000))
        << "third (in front): " << text(frameOf(*xterms[2])) << "; first: " << text(frameOf(*xterms[0]));
    EXPECT_EQ(text(settledFrame(*xterms[0])), text(first));
    EXPECT_EQ(text(settledFrame(*xterms[1])), text(second));

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// The app is not frontmost, so the hotkey brings it forward: with the window the user left in
// front, not the app's oldest.
TEST_F(FrontWindowTest, AppHotkeyFocusesTheXtermInFront) {
    writeFile(configPath(), std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+cmd+y\" = { bundle = \"debian-xterm\" }\n");
    AppProcess& app = startApp();
    const auto xterms = threeXterms();
    Client& other = openTerm("org.example.Other", "400x300+700+100");
    activate(other);

    typeChord("ctrl+alt+super+y");
    EXPECT_TRUE(waitUntil([&] { return isActive(*xterms[2]); }, 5000))
        << "active: " << x11::X11Windows::activeWindow(connection()).value_or(0) << ", first xterm "
        << xterms[0]->window << ", third " << xterms[2]->window << "\n"
        << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// Regression: with two xterms in one column, each press of the app hotkey went from one of
// them to the other and back, and the others were never reached: the cycle took windows at
// the same x in stacking order, which every press changes. Every xterm now comes in turn, left
// to right and top to bottom, whatever the stacking.
TEST_F(FrontWindowTest, RegressionAppHotkeyReachesEveryXtermInTurnWhenTwoShareAColumn) {
    AppProcess& app = startApp();
    const auto set = quillbay({"hotkey", "set", "ctrl+alt+super+t", "xterm"});
    ASSERT_EQ(set.exitCode, 0) << set.stdout << set.stderr;
    struct Case {
        const char* name;
        std::vector<const char*> places;
        std::vector<std::size_t> order;  // the xterms left to right, top to bottom
    };
    const std::vector<Case> cases = {
        {"three, two sharing the right column", {"60x20+40+60", "60x20+700+60", "60x20+700+500"}, {0, 1, 2}},
        {"four, two columns of two", {"60x20+700+500", "60x20+40+60", "60x20+700+60", "60x20+40+500"}, {1, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Client*> xterms;
        for (const char* place : c.places) xterms.push_back(&openProgram({"xterm", "-geometry", place}));
        // In front: a window that shares its column, where the presses got stuck.
        activate(*xterms[c.order[1]]);
        for (std::size_t press = 0; press < 2 * c.order.size(); ++press) {
            const Client& next = *xterms[c.order[(press + 2) % c.order.size()]];
            typeChord("ctrl+alt+super+t");
            ASSERT_TRUE(waitUntil([&] { return isActive(next); }, 5000))
                << "press " << press + 1 << ": " << x11::X11Windows::activeWindow(connection()).value_or(0)
                << " is active, not " << next.window << " at " << text(frameOf(next)) << "\n"
                << appLog();
        }
        for (Client* xterm : xterms) xterm->process.reset();
        ASSERT_TRUE(waitUntil([&] { return windowsOfClass("XTerm").empty(); }));
    }
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
