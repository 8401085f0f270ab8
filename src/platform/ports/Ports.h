// The bundle of platform services handed to engine and controller constructors. It holds
// references only: whoever builds it (the app's backend, a test's simulated desktop) keeps
// the services alive for longer than any object given the bundle.
#pragma once

#include "platform/ports/AccessibilityPort.h"
#include "platform/ports/Clock.h"
#include "platform/ports/DisplayLink.h"
#include "platform/ports/FileWatchPort.h"
#include "platform/ports/HotKeyPort.h"
#include "platform/ports/KeyTapPort.h"
#include "platform/ports/KeybindingSettingsPort.h"
#include "platform/ports/LogPort.h"
#include "platform/ports/MainLoop.h"
#include "platform/ports/NoticePort.h"
#include "platform/ports/OverlayPort.h"
#include "platform/ports/PanelHostPort.h"
#include "platform/ports/ProgramPort.h"
#include "platform/ports/ScreenPort.h"
#include "platform/ports/WindowServerPort.h"
#include "platform/ports/WorkerPool.h"
#include "platform/ports/WorkspacePort.h"
#include "core/appid/AppCatalogue.h"
#include "core/siteicon/SiteFetcher.h"

namespace qb::port {

struct Ports {
    Clock& clock;
    MainLoop& mainLoop;
    WorkerPool& workers;
    DisplayLinkFactory& displayLinks;
    AccessibilityPort& accessibility;
    WindowServerPort& windowServer;
    ScreenPort& screens;
    WorkspacePort& workspace;
    HotKeyPort& hotKeys;
    KeyTapPort& keyTap;
    LogPort& log;
    OverlaySurfaceFactory& overlays;
    FileWatchPort& fileWatch;
    // The app's own windows, program starts and network GETs (any thread).
    PanelHostPort& panels;
    ProgramPort& programs;
    SiteFetcher& fetcher;
    NoticePort& notices;
    // The installed applications (desktop entries): app names, launches, names and icons.
    AppCatalogue& apps;
    // What the running desktop binds in its own keybinding settings.
    KeybindingSettingsPort& keybindingSettings;
};

}  // namespace qb::port
