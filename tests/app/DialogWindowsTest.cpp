// Apps whose main window is a dialog of no other window, as settings tools make it: the window
// is the app's like any main window (listed, tiled, saved in a layout, cycled by the app
// hotkey), a dialog over one of its windows is not, and a tile of an app that runs never starts
// another copy of it.
#include <gmock/gmock.h>

#include <memory>

#include "AppModelFixture.h"
#include "core/base/QuillbayError.h"
#include "engine/AccessibilityClient.h"

namespace qb::test {
namespace {

using namespace qb::sim::fixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr const char* settingsApp = "org.example.Settings";
constexpr std::int32_t settingsPid = 106;
constexpr std::int64_t keysWindow = 61;    // the main window, a dialog of no other window
constexpr std::int64_t addWindow = 62;     // a dialog over it
constexpr std::int64_t themesWindow = 63;  // a second main window of the same kind

class DialogWindowsTest : public AppModelFixture {
protected:
    DialogWindowsTest() {
        desktop.model.installedApps[settingsApp] = "/usr/share/applications/org.example.Settings.desktop";
        desktop.addApp(settingsPid, settingsApp, "Shortcut Keys");
        const auto dialog = [&](std::int64_t number, std::string title, port::Rect frame,
                                std::optional<std::int64_t> over) {
            sim::SimWindow window = makeWindow(number, std::move(title), frame);
            window.types = {port::WindowType::dialog, port::WindowType::normal};
            window.transientFor = over;
            desktop.addWindow(settingsPid, window);
        };
        dialog(keysWindow, "Shortcut Keys", {100, 100, 500, 400}, std::nullopt);
        dialog(addWindow, "Add Shortcut", {150, 150, 300, 200}, keysWindow);
        dialog(themesWindow, "Themes", {800, 300, 500, 400}, std::nullopt);
    }

    std::vector<std::string> listedIds() {
        std::vector<std::string> ids;
        for (const LiveWindow& window : AccessibilityClient(ports).windows()) {
            if (window.pid == settingsPid) ids.push_back(window.id);
        }
        return ids;
    }

    // Presses the app hotkey bound to the settings app; the window focused afterwards.
    std::int64_t pressAppHotkey() {
        chord("ctrl+opt+9");
        return desktop.model.focusedWindow.value_or(0);
    }
};

TEST_F(DialogWindowsTest, ADialogOfNoOtherWindowIsAMainWindowOfItsApp) {
    config.general.cycleWindows = true;
    config.hotkeys = {{"ctrl+opt+9", settingsApp}};
    AppModel& app = start();
    EXPECT_THAT(listedIds(), ElementsAre("cg:61", "cg:63"));

    // Tiled: the app's first main window, not the dialog over it.
    app.snap(settingsApp, TileSlot::rightHalf, std::nullopt);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(keysWindow), (port::Rect{720, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(addWindow), (port::Rect{150, 150, 300, 200}));
    EXPECT_EQ(desktop.frameOf(themesWindow), (port::Rect{800, 300, 500, 400}));

    // Saved in a layout where it stands.
    EXPECT_THAT(app.captureLayout("Desk").assignments, Contains(LayoutAssignment{settingsApp, "right-half"}));

    // Cycled by the app hotkey, left to right, the dialog over it never.
    desktop.focus(keysWindow);
    desktop.model.frontmostPid = settingsPid;
    EXPECT_EQ(pressAppHotkey(), themesWindow);
    EXPECT_EQ(pressAppHotkey(), keysWindow);
    EXPECT_EQ(pressAppHotkey(), themesWindow);

    // A dialog whose window is gone stands over nothing: it is a main window now.
    desktop.model.closeWindow(keysWindow);
    EXPECT_THAT(listedIds(), ElementsAre("cg:62", "cg:63"));
}

// An app that runs without a window to tile (minimised, with a dialog over it) is told so; an
// app started a moment ago whose window has not come yet is waited for, not started again.
TEST_F(DialogWindowsTest, ATileOfARunningAppNeverStartsAnotherCopy) {
    desktop.window(keysWindow).minimized = true;
    desktop.window(themesWindow).minimized = true;
    AppModel& app = start();
    try {
        app.snap(settingsApp, TileSlot::leftHalf, std::nullopt);
        FAIL() << "no error";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "failed");
        EXPECT_EQ(error.message, "Shortcut Keys is running, but none of its windows can be tiled.");
    }
    desktop.runUntilIdle();
    EXPECT_THAT(writes(), IsEmpty());
    EXPECT_TRUE(app.pendingSnap().empty());

    auto replies = std::make_shared<std::vector<std::string>>();
    for (const char* tile : {"left-half", "right-half"}) {
        app.handleRPCAsync({"tile", "com.example.mail", tile},
                           [replies](RPCResponse reply) { replies->push_back(reply.message); });
        desktop.runUntilIdle();
    }
    EXPECT_THAT(writes(), ElementsAre("main none openApplication \"/Applications/Mail.app\""));
    EXPECT_THAT(*replies, IsEmpty());
    desktop.addApp(105, "com.example.mail", "Mail");
    const auto inbox = open(105, "Inbox", {100, 100, 500, 400});
    desktop.advance(AppModel::censusInterval);
    EXPECT_EQ(desktop.frameOf(inbox), (port::Rect{720, 25, 720, 875}));  // the last tile asked for
    // Each command answers once the window has landed, in whichever order they land.
    EXPECT_THAT(*replies, UnorderedElementsAre("Tiled com.example.mail to left-half.", "Tiled com.example.mail to right-half."));
}

}  // namespace
}  // namespace qb::test
