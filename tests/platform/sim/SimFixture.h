// A ready simulated desktop for engine and controller tests: two screens side by side, this
// program, three applications with windows and a background helper. Tests read as "given
// these windows, this chord gives these frames".
//
//   screen 1 (main, primary)  frame (0, 0, 1440, 900), visible (0, 0, 1440, 875), 60 Hz
//   screen 2                  frame (1440, 0, 1920, 1080), visible (1440, 0, 1920, 1050), 120 Hz
//   flip height 900, so screen 2 spans top-left y -180 .. 900 and its visible area is
//   (1440, -150, 1920, 1050).
//
//   pid   bundle identifier        name      policy      windows (top-left frames)
//   4242  app.quillbay.mac         Quillbay  accessory   none (this program)
//   101   com.example.editor       Editor    regular     11 "notes.txt" (0, 25, 720, 875)
//                                                        12 "todo.txt"  (200, 100, 800, 600)
//   102   com.example.browser      Browser   regular     21 "Start Page" (1540, -80, 1200, 800)
//   103   com.example.terminal     Terminal  regular     31 "shell" (760, 300, 600, 400)
//   104   com.example.helper       Helper    accessory   none
//
//   Stacking, front to back: 11, 31, 12, 21, then the menu bar (a free row of layer 25).
//   Focus: window 11, Editor frontmost. "AXEnhancedUserInterface": Editor true, Browser
//   unreadable, Terminal false. Installed: editor, browser, terminal, and com.example.mail
//   (not running) under /Applications/<Name>.app.
#pragma once

#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"

namespace qb::sim::fixture {

inline constexpr port::ScreenId mainScreen{1};
inline constexpr port::ScreenId sideScreen{2};

inline constexpr std::int32_t ownPid = 4242;
inline constexpr std::int32_t editorPid = 101;
inline constexpr std::int32_t browserPid = 102;
inline constexpr std::int32_t terminalPid = 103;
inline constexpr std::int32_t helperPid = 104;

inline constexpr std::int64_t notesWindow = 11;
inline constexpr std::int64_t todoWindow = 12;
inline constexpr std::int64_t browserWindow = 21;
inline constexpr std::int64_t shellWindow = 31;

inline SimWindow makeWindow(std::int64_t number, std::string title, port::Rect frame) {
    SimWindow window;
    window.number = number;
    window.title = std::move(title);
    window.frame = frame;
    return window;
}

inline void populateStandardDesktop(SimDesktop& desktop) {
    desktop.addScreen({mainScreen, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 60});
    desktop.addScreen({sideScreen, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}, 120});
    desktop.model.mainScreen = mainScreen;
    desktop.model.ownPid = ownPid;

    desktop.addApp(ownPid, "app.quillbay.mac", "Quillbay", port::ActivationPolicy::accessory);
    desktop.addApp(editorPid, "com.example.editor", "Editor");
    desktop.addApp(browserPid, "com.example.browser", "Browser");
    desktop.addApp(terminalPid, "com.example.terminal", "Terminal");
    desktop.addApp(helperPid, "com.example.helper", "Helper", port::ActivationPolicy::accessory);
    desktop.app(editorPid).enhancedUserInterface = port::AxValue{true};
    desktop.app(terminalPid).enhancedUserInterface = port::AxValue{false};

    // Added back to front: each new window goes to the front of the stacking order.
    desktop.addWindow(browserPid, makeWindow(browserWindow, "Start Page", {1540, -80, 1200, 800}));
    desktop.addWindow(editorPid, makeWindow(todoWindow, "todo.txt", {200, 100, 800, 600}));
    desktop.addWindow(terminalPid, makeWindow(shellWindow, "shell", {760, 300, 600, 400}));
    desktop.addWindow(editorPid, makeWindow(notesWindow, "notes.txt", {0, 25, 720, 875}));
    // The editor lists its windows front first, as applications do.
    auto& editorWindows = desktop.app(editorPid).windows;
    std::swap(editorWindows[0], editorWindows[1]);

    port::WindowRow menuBar;
    menuBar.layer = 25;
    menuBar.number = 900;
    menuBar.ownerPid = ownPid;
    menuBar.bounds = port::Rect{0, 0, 1440, 25};
    menuBar.ownerName = "Quillbay";
    menuBar.onScreen = true;
    desktop.model.stacking.emplace_back(menuBar);

    desktop.focus(notesWindow);

    desktop.model.installedApps = {{"com.example.editor", "/Applications/Editor.app"},
                                   {"com.example.browser", "/Applications/Browser.app"},
                                   {"com.example.terminal", "/Applications/Terminal.app"},
                                   {"com.example.mail", "/Applications/Mail.app"}};
}

}  // namespace qb::sim::fixture

namespace qb::sim {

// GoogleTest fixture: `desktop` populated as above, `ports` bound to it.
class SimFixture : public ::testing::Test {
protected:
    SimFixture() { fixture::populateStandardDesktop(desktop); }

    SimDesktop desktop;
    port::Ports ports = desktop.ports();
};

}  // namespace qb::sim
