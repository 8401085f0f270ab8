// Reading the desktop's own keybinding settings off the main thread. The settings programs
// (gsettings, xfconf-query) can hang; the reading's deadline ends them, and meanwhile the app
// answers and the chords it knows hold. A reading that arrives updates the held chords as the
// first rebind would have.
#include <algorithm>
#include <utility>

#include "app/AppModel.h"
#include "core/hotkey/DesktopKeybindings.h"

namespace qb {

void AppModel::readDesktopSettings() {
    if (desktopReading_.running) {
        desktopReading_.again = true;
        return;
    }
    desktopReading_.running = true;
    desktopReading_.waitingOn.clear();
    ++desktopReading_.started;
    auto weak = std::weak_ptr<AppModel*>(self_);
    auto& mainLoop = ports_.mainLoop;
    auto& settings = ports_.keybindingSettings;
    ports_.workers.post([weak, &mainLoop, &settings] {
        port::KeybindingReading reading = settings.read([weak, &mainLoop](const std::string& program) {
            mainLoop.post([weak, program] {
                auto alive = weak.lock();
                if (alive && (*alive)->desktopReading_.running) (*alive)->desktopReading_.waitingOn = program;
            });
        });
        mainLoop.post([weak, reading = std::move(reading)]() mutable {
            if (auto alive = weak.lock()) (*alive)->desktopSettingsRead(std::move(reading));
        });
    });
}

void AppModel::awaitDesktopSettings(double seconds, std::function<void()> then) {
    auto once = std::make_shared<std::function<void()>>(std::move(then));
    const auto tell = [once] {
        if (auto told = std::exchange(*once, nullptr)) told();
    };
    // A reading under way may have started before the change the caller wants to see: the one
    // to wait for starts from now on.
    desktopReading_.waiters.emplace_back(desktopReading_.started + 1, tell);
    readDesktopSettings();
    (void)ports_.mainLoop.postAfter(seconds, tell);
}

void AppModel::desktopSettingsRead(port::KeybindingReading reading) {
    DesktopReading& state = desktopReading_;
    state.running = false;
    state.waitingOn.clear();
    state.unanswered = std::move(reading.unanswered);
    desktopBound_ = DesktopKeybindings::chordsOf(reading.accelerators);
    const auto bindings = boundChords_;
    noteHeldChords(bindings);
    std::vector<std::function<void()>> ready;
    std::erase_if(state.waiters, [&](auto& waiter) {
        if (waiter.first > state.started) return false;
        ready.push_back(std::move(waiter.second));
        return true;
    });
    if (std::exchange(state.again, false)) readDesktopSettings();
    for (auto& tell : ready) tell();
}

std::vector<std::string> AppModel::unansweredPrograms() const {
    std::vector<std::string> programs = desktopReading_.unanswered;
    const std::string& now = desktopReading_.waitingOn;
    if (!now.empty() && std::find(programs.begin(), programs.end(), now) == programs.end()) programs.push_back(now);
    return programs;
}

}  // namespace qb
