// The simulated desktop: one model behind every desktop port, a manual clock, a stepped
// main loop and worker pool, and the journal of writes. Engine tests build one, hand
// `ports()` to the code under test, then drive it with runUntilIdle()/advance().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ports/Ports.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDisplayLinks.h"
#include "platform/sim/SimElements.h"
#include "platform/sim/SimFetcher.h"
#include "platform/sim/SimFileWatch.h"
#include "platform/sim/SimHotKeys.h"
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimKeyTap.h"
#include "platform/sim/SimKeybindingSettings.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimMainLoop.h"
#include "platform/sim/SimNotices.h"
#include "platform/sim/SimModel.h"
#include "platform/sim/SimOverlays.h"
#include "platform/sim/SimPanels.h"
#include "platform/sim/SimPrograms.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimThreads.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkerPool.h"
#include "platform/sim/SimWorkspace.h"

namespace qb::sim {

class SimDesktop {
public:
    SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // References into this desktop; valid while it lives.
    port::Ports ports();

    // Model building. addApp appends in launch order; addWindow appends to the application's
    // window list, puts the window at the front of the stacking order and returns its number
    // (a number of 0 takes the next free one). Both throw std::invalid_argument on a
    // duplicate pid or window number, or an unknown pid.
    void addApp(std::int32_t pid, std::string bundleIdentifier, std::string name,
                port::ActivationPolicy policy = port::ActivationPolicy::regular);
    std::int64_t addWindow(std::int32_t pid, SimWindow window);
    void addScreen(port::ScreenInfo screen) { model.screens.push_back(screen); }

    // Makes the window focused, its application frontmost and the window front-most.
    void focus(std::int64_t number);

    // Throw std::out_of_range for an unknown pid or window number.
    SimApp& app(std::int32_t pid);
    SimWindow& window(std::int64_t number);
    // The window's current frame, pending writes that are due carried out first.
    port::Rect frameOf(std::int64_t number);

    port::AxElement windowElement(std::int64_t number) const { return elements::window(number); }
    port::AxElement appElement(std::int32_t pid) const { return elements::application(pid); }

    // Runs the main loop and the workers alternately until neither has anything due now.
    std::size_t runUntilIdle();
    // Moves the clock forward by dt, stopping at every due time of either queue on the way
    // and running both until idle there; returns how many items ran.
    std::size_t advance(double dt);

    std::vector<std::string> journalLines() const { return journal.lines(); }

    // Declaration order is construction order: the clock and threads come first.
    ManualClock clock;
    SimThreads threads;
    SimMainLoop mainLoop;
    SimWorkerPool workers;
    SimModel model;
    SimJournal journal;
    SimAccessibility accessibility;
    SimWindowServer windowServer;
    SimScreens screens;
    SimWorkspace workspace;
    SimHotKeys hotKeys;
    SimKeyTap keyTap;
    SimLog log;
    SimOverlays overlays;
    SimDisplayLinks displayLinks;
    SimFileWatch fileWatch;
    SimPanels panels;
    SimPrograms programs;
    SimFetcher fetcher;
    SimNotices notices;
    // No applications folders until a test names some (setFolders).
    AppCatalogue apps{{}};
    SimKeybindingSettings keybindingSettings;

private:
    std::int64_t nextWindowNumber_ = 1;
};

}  // namespace qb::sim
