// A controller on the standard simulated desktop, with a throw-away home folder, helpers to
// press chords and type tap keys, and the journal and frames read back as text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/AppModel.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "platform/sim/SimFixture.h"

namespace qb::test {

// Main screen usable area (0, 25, 1440, 875); side screen (1440, -150, 1920, 1050).
inline port::Rect rect(const Frame& f) { return {f.x, f.y, f.width, f.height}; }

// An app that runs a process per window, as xterm does: pids 201, 202 and 203 in launch order
// (after the standard desktop's apps), one window each, 41 at (0, 25, 720, 875), 42 at
// (100, 100, 500, 400) and 43 at (720, 25, 720, 875). Stacked 42, 43, 41 front to back, behind
// the windows already open; the focus stays where it was.
inline constexpr const char* xtermApp = "org.example.xterm";
inline void addXterms(sim::SimDesktop& desktop) {
    const std::vector<std::pair<std::int32_t, port::Rect>> windows = {
        {201, {0, 25, 720, 875}}, {202, {100, 100, 500, 400}}, {203, {720, 25, 720, 875}}};
    auto& stacking = desktop.model.stacking;
    const std::vector<sim::StackItem> before = stacking;
    stacking.clear();
    for (const auto& [pid, frame] : windows) {
        desktop.addApp(pid, xtermApp, "XTerm");
        desktop.addWindow(pid, sim::fixture::makeWindow(pid - 160, "xterm", frame));
    }
    desktop.model.bringToFront(42);
    stacking.insert(stacking.begin(), before.begin(), before.end());
}

class AppModelFixture : public sim::SimFixture {
protected:
    AppModelFixture() {
        char pattern[] = "/tmp/qb-appmodel-XXXXXX";
        if (::mkdtemp(pattern)) home = pattern;
        config.general.animateTiles = false;
    }
    ~AppModelFixture() override {
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // Starts the controller with `config` and settles its start-up; the journal starts empty.
    AppModel& start(bool probe = false) {
        model = std::make_unique<AppModel>(ports, config, AppModel::Options{UserFolders(home), probe});
        model->subscribe([this] { ++changes; });
        desktop.runUntilIdle();
        desktop.journal.clear();
        return *model;
    }

    // The app's own start-up: config.toml of `home` is read (or created), without the
    // control socket; settled, journal empty.
    AppModel& launch(bool probe = false) {
        AppModel::Options options{UserFolders(home), probe};
        options.controlSocket = false;
        model = std::make_unique<AppModel>(ports, options);
        model->subscribe([this] { ++changes; });
        desktop.runUntilIdle();
        desktop.journal.clear();
        return *model;
    }

    std::string configPath() const { return home + "/.config/quillbay/config.toml"; }
    std::string configText() const {
        std::ifstream in(configPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeConfig(std::string_view text) const {
        std::filesystem::create_directories(home + "/.config/quillbay");
        std::ofstream(configPath(), std::ios::binary | std::ios::trunc) << text;
    }
    // An editor's save: the new text, then the watch's notice delivered.
    void editConfig(std::string_view text) {
        writeConfig(text);
        desktop.fileWatch.touch(home + "/.config/quillbay", "config.toml");
        desktop.runUntilIdle();
    }

    // Presses and releases the chord's registered hot key; the action runs on key-up.
    void chord(std::string_view text) {
        const HotkeyChord parsed = HotkeyParser::parse(text);
        const auto code = *MacKeyCodes::code(parsed.key);
        const auto mods = MacKeyCodes::carbonModifiers(parsed.modifiers);
        ASSERT_TRUE(desktop.hotKeys.pressKey(code, mods)) << text;
        desktop.runUntilIdle();
        ASSERT_TRUE(desktop.hotKeys.releaseKey(code, mods)) << text;
        desktop.runUntilIdle();
    }

    // Types a key through the event tap; true when the tap swallowed it.
    bool tapKey(std::string_view key, std::uint64_t flags = 0) {
        const auto code = *MacKeyCodes::code(HotkeyParser::parse("leader+" + std::string(key)).key);
        const bool swallowed = desktop.keyTap.keyDown(code, flags, key.size() == 1 ? std::string(key) : "");
        desktop.runUntilIdle();
        return swallowed;
    }

    void run(const TapAction& action) {
        model->perform(action);
        desktop.runUntilIdle();
    }

    // The journal lines written since the last call.
    std::vector<std::string> writes() {
        auto lines = desktop.journalLines();
        desktop.journal.clear();
        return lines;
    }

    // A new window of an app, opened after start-up (front-most, not focused).
    std::int64_t open(std::int32_t pid, std::string title, port::Rect frame) {
        return desktop.addWindow(pid, sim::fixture::makeWindow(0, std::move(title), frame));
    }

    std::string home;
    QuillbayConfig config;
    std::unique_ptr<AppModel> model;
    int changes = 0;
};

}  // namespace qb::test
