// The real desktop in one object: Qt's main loop, workers, clock, display clock and log, the
// X11 desktop ports, and the pump that feeds X events into the Qt loop. Hands out one
// port::Ports bundle for the engine and the controller.
//
// X events are handed out (hot keys, key taps, window-manager changes) whenever a connection's
// descriptor is readable, after every main-loop task (flushing its requests too), soon after
// every worker task, and before the loop goes to sleep: replies read by any thread can move
// events from the socket into the client's queue, where no descriptor shows them.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/linux/DesktopKeybindingSettings.h"
#include "platform/linux/HeadlessOverlays.h"
#include "platform/linux/HeadlessPanels.h"
#include "platform/linux/LinuxPrograms.h"
#include "platform/linux/PumpedMainLoop.h"
#include "platform/linux/PumpedWorkerPool.h"
#include "platform/ports/Ports.h"
#include "platform/qt/DesktopNotices.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtDisplayLinks.h"
#include "platform/qt/QtFdWatch.h"
#include "platform/qt/QtFileWatch.h"
#include "platform/qt/QtMainLoop.h"
#include "platform/qt/QtWorkerPool.h"
#include "platform/qt/StderrLog.h"
#include "platform/x11/X11Desktop.h"
#include "net/CurlSiteFetcher.h"

class QObject;

namespace qb::linux_desktop {

class LinuxDesktop {
public:
    // Create and destroy it on the thread that owns the QCoreApplication (which must exist).
    // `displayName` nullptr: $DISPLAY. `log` nullptr: standard error; otherwise it must outlive
    // this object. Throws QuillbayError (unavailable) when no X server answers, and
    // std::logic_error off the application's thread. Everything given the ports must be gone
    // before this object is.
    explicit LinuxDesktop(const char* displayName = nullptr, port::LogPort* log = nullptr);
    ~LinuxDesktop();

    LinuxDesktop(const LinuxDesktop&) = delete;
    LinuxDesktop& operator=(const LinuxDesktop&) = delete;

    // References into this object: valid while it lives.
    port::Ports ports();

    x11::X11Desktop& x11() { return *x11_; }
    port::MainLoop& mainLoop() { return *mainLoop_; }
    HeadlessOverlays& overlays() { return overlays_; }
    // The overlay surfaces that ports() hands out from now on: the owner's (the real windows of
    // the views), else the headless ones. The factory must outlive everything given the ports.
    void useOverlays(port::OverlaySurfaceFactory* factory) { ownOverlays_ = factory; }
    // The same for the app's panels: the owner's Qt panel host, else headless records.
    void usePanels(port::PanelHostPort* panels) { ownPanels_ = panels; }

    // Main thread: flushes the requests and hands out every event already received on all X
    // connections; returns how many. Inside a running pump it only flushes (the running one
    // goes on with the rest), so events keep their order.
    int pump();
    // Any thread: a pump on the main thread soon; requests made before it runs share one pump.
    void requestPump();

private:
    void watchTaps();

    port::LogPort* log_;
    std::unique_ptr<qt::StderrLog> ownLog_;
    qt::QtClock clock_;
    std::unique_ptr<qt::QtMainLoop> qtLoop_;
    std::unique_ptr<PumpedMainLoop> mainLoop_;
    std::unique_ptr<x11::X11Desktop> x11_;
    std::unique_ptr<qt::QtWorkerPool> qtWorkers_;
    std::unique_ptr<PumpedWorkerPool> workers_;
    std::unique_ptr<qt::QtDisplayLinks> displayLinks_;
    HeadlessOverlays overlays_;
    port::OverlaySurfaceFactory* ownOverlays_ = nullptr;
    std::unique_ptr<qt::QtFileWatch> fileWatch_;
    HeadlessPanels headlessPanels_;
    port::PanelHostPort* ownPanels_ = nullptr;
    std::unique_ptr<LinuxPrograms> programs_;  // over the X11 desktop's applications
    CurlSiteFetcher fetcher_;
    std::unique_ptr<qt::DesktopNotices> notices_;
    std::unique_ptr<DesktopKeybindingSettings> keybindingSettings_;

    bool pumping_ = false;
    std::atomic<bool> pumpRequested_{false};
    std::unique_ptr<qt::QtFdWatch> mainWatch_;
    std::vector<std::unique_ptr<qt::QtFdWatch>> tapWatches_;
    // Watches of taps that went away; dropped on a later turn, never inside their own call.
    std::vector<std::unique_ptr<qt::QtFdWatch>> retiredWatches_;
    std::unique_ptr<QObject> context_;  // ties the before-sleep hook to this object's life
};

}  // namespace qb::linux_desktop
