// Assembles the simulated desktop and steps its two queues together.
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <stdexcept>

namespace qb::sim {

namespace {
// Slack in seconds for comparing due times: one that lands a rounding error past the target, as
// repeated additions of an interval can, still runs within that advance().
constexpr double epsilon = 1e-9;
// Limit on the items run in one runUntilIdle() call; advance() starts a new count at each stop.
constexpr std::size_t runaway = 1'000'000;
}  // namespace

SimDesktop::SimDesktop()
    : mainLoop(clock, threads),
      workers(clock, threads),
      accessibility(model, clock, threads, journal),
      windowServer(model, clock),
      screens(model),
      workspace(model, clock, threads, journal),
      keyTap(model),
      displayLinks(model, clock, mainLoop),
      fileWatch(mainLoop) {}

// The list is positional, so its order has to match what port::Ports expects.
port::Ports SimDesktop::ports() {
    return {clock,         mainLoop,  workers, displayLinks, accessibility, windowServer,
            screens,       workspace, hotKeys, keyTap,       log,           overlays, fileWatch,
            panels,        programs,  fetcher, notices, apps, keybindingSettings};
}

void SimDesktop::addApp(std::int32_t pid, std::string bundleIdentifier, std::string name,
                        port::ActivationPolicy policy) {
    // Checked before anything is stored, so a throw leaves the model unchanged.
    if (model.findApp(pid)) throw std::invalid_argument("SimDesktop: duplicate pid");
    SimApp app;
    app.pid = pid;
    app.bundleIdentifier = std::move(bundleIdentifier);
    app.name = std::move(name);
    app.policy = policy;
    model.apps.push_back(std::move(app));
}

std::int64_t SimDesktop::addWindow(std::int32_t pid, SimWindow window) {
    SimApp* owner = model.findApp(pid);
    if (!owner) throw std::invalid_argument("SimDesktop: window for an unknown pid");
    if (window.number == 0) {
        while (model.findWindow(nextWindowNumber_)) ++nextWindowNumber_;
        // The counter skips numbers that tests chose themselves: with windows 1 and 2 present it
        // hands out 3 and moves on to 4. It only rises, so a closed window's automatic number is
        // not handed out again.
        window.number = nextWindowNumber_++;
    } else if (model.findWindow(window.number)) {
        throw std::invalid_argument("SimDesktop: duplicate window number");
    }
    std::int64_t number = window.number;
    owner->windows.push_back(std::move(window));
    model.bringToFront(number);
    return number;
}

// Sets the main window, frontmost application and focused window together, because the focus
// attributes are answered from all of these. The owner is looked up first, so an unknown number
// changes nothing.
void SimDesktop::focus(std::int64_t number) {
    SimApp* owner = model.ownerOf(number);
    if (!owner) throw std::out_of_range("SimDesktop: no such window");
    owner->hidden = false;
    owner->mainWindow = number;
    model.frontmostPid = owner->pid;
    model.focusedWindow = number;
    model.bringToFront(number);
}

SimApp& SimDesktop::app(std::int32_t pid) {
    SimApp* found = model.findApp(pid);
    if (!found) throw std::out_of_range("SimDesktop: no such pid");
    return *found;
}

SimWindow& SimDesktop::window(std::int64_t number) {
    SimWindow* found = model.findWindow(number);
    if (!found) throw std::out_of_range("SimDesktop: no such window");
    return *found;
}

// A window without a frame gives a default Rect; an unknown number throws through window().
port::Rect SimDesktop::frameOf(std::int64_t number) {
    model.settle(clock.now());
    return window(number).frame.value_or(port::Rect{});
}

// One round runs the main loop, then the workers. Only a round that ran nothing ends the loop,
// since a worker may have posted to the main loop: rounds of 3, 1 and 0 items return 4.
std::size_t SimDesktop::runUntilIdle() {
    std::size_t ran = 0;
    for (;;) {
        std::size_t step = mainLoop.runUntilIdle();
        step += workers.runAll();
        if (step == 0) return ran;
        ran += step;
        // Main and workers handing work back and forth without end is a fault in the code
        // under test; fail loudly instead of hanging the test run.
        if (ran >= runaway) throw std::logic_error("SimDesktop: main loop and workers never go idle");
    }
}

std::size_t SimDesktop::advance(double dt) {
    // Fixed before any work runs, because items can move the clock themselves, for example by
    // paying a writeCost; that time counts towards dt.
    double target = clock.now() + std::max(dt, 0.0);
    std::size_t ran = runUntilIdle();
    for (;;) {
        // Asked again at each stop, as the items just run may have scheduled more. From 1000 with
        // dt 1, a worker due at 1000.1 and a timer at 1000.25 give stops at 1000.1, 1000.25 and
        // finally 1001.
        auto mainDue = mainLoop.nextDueTime();
        auto workerDue = workers.nextDueTime();
        std::optional<double> next = mainDue;
        if (workerDue && (!next || *workerDue < *next)) next = workerDue;
        if (!next || *next > target + epsilon) break;
        clock.advanceTo(*next);
        ran += runUntilIdle();
    }
    clock.advanceTo(target);
    return ran + runUntilIdle();
}

}  // namespace qb::sim
