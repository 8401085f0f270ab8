// Reading the desktop's keybinding settings; see DesktopKeybindingSettings.h.
#include "platform/linux/DesktopKeybindingSettings.h"

#include <algorithm>
#include <cstdlib>

#include "core/hotkey/DesktopKeybindings.h"
#include "platform/linux/ProgramOutput.h"

namespace qb::linux_desktop {

// Gathers the desktop's accelerators by running its settings programs and parsing what they list.
// read() picks the sources from the environment and the window manager's name, runs one program
// per schema and one more for xfconf, and appends each result to a single reading. Programs that
// run out of time are named in `unanswered`, so a reading can be partial. An empty windowManager
// function is allowed and counts as no name.
DesktopKeybindingSettings::DesktopKeybindingSettings(std::function<std::string()> windowManager)
    : windowManager_(std::move(windowManager)) {}

port::KeybindingReading DesktopKeybindingSettings::read(const std::function<void(const std::string&)>& starting) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const DesktopKeybindings::Sources sources =
        DesktopKeybindings::sourcesFor(desktop ? desktop : "", windowManager_ ? windowManager_() : "");
    port::KeybindingReading reading;
    // One program after the other on one deadline: once it passed, the rest are not started.
    const auto output = [&](const std::vector<std::string>& argv) -> std::optional<std::string> {
        const std::string& program = argv.front();
        // gsettings runs once per schema, so without this check three schemas left after the
        // deadline would list it three times.
        const bool known = std::find(reading.unanswered.begin(), reading.unanswered.end(), program) !=
                           reading.unanswered.end();
        if (std::chrono::steady_clock::now() >= deadline) {
            if (!known) reading.unanswered.push_back(program);
            return std::nullopt;
        }
        // Told just before each run, so the same program can be announced more than once, and one
        // skipped for the deadline is not announced.
        if (starting) starting(program);
        ProgramOutput::Run run = ProgramOutput::run(argv, deadline);
        // Being late does not discard the result: whatever output the run holds is still returned
        // and parsed.
        if (run.late && !known) reading.unanswered.push_back(program);
        return std::move(run.output);
    };
    // A schema that is not installed makes gsettings fail: nothing is read from it.
    for (const std::string& schema : sources.schemas) {
        if (auto listing = output({"gsettings", "list-recursively", schema})) {
            auto found = DesktopKeybindings::gsettingsAccelerators(*listing);
            reading.accelerators.insert(reading.accelerators.end(), found.begin(), found.end());
        }
    }
    if (sources.xfconf) {
        if (auto listing = output({"xfconf-query", "-c", "xfce4-keyboard-shortcuts", "-l", "-v"})) {
            auto found = DesktopKeybindings::xfconfAccelerators(*listing);
            reading.accelerators.insert(reading.accelerators.end(), found.begin(), found.end());
        }
    }
    return reading;
}

}  // namespace qb::linux_desktop
