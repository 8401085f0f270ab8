// The permission panes and the setup window's place beside the settings window. This desktop
// has no permission pane: the window finder never finds one, so a placement generation keeps
// the setup window in front until its deadline and then leaves it where it is.
#include "app/AppModel.h"

#include "app/SystemSettingsWindowFinder.h"
#include "core/setup/SetupBesideSettings.h"

namespace qb {

bool AppModel::openAccessibilitySettings() {
    // Asked without prompting; this call only ever turns the flag on.
    if (ports_.accessibility.isProcessTrusted() && !accessibilityOn_) {
        accessibilityOn_ = true;
        changed();
    }
    // Nothing is opened, so the setup window never owns a settings window it might close later.
    placeSetupBesideSystemSettings();
    return false;
}

bool AppModel::openInputMonitoringSettings() { return false; }

void AppModel::placeSetupBesideSystemSettings() {
    if (!panel(onboardingWindow)) return;
    ++settingsPlaceGeneration_;
    attemptPlaceSetup(settingsPlaceGeneration_, ports_.clock.now() + SetupBesideSettings::pollSeconds);
}

void AppModel::attemptPlaceSetup(std::uint64_t generation, double deadline) {
    if (generation != settingsPlaceGeneration_) return;  // a newer placement took over
    keepSetupWindowVisible();
    if (const auto anchor = SystemSettingsWindowFinder::frame()) {
        moveSetupWindow(*anchor);
        return;
    }
    if (ports_.clock.now() >= deadline) return;
    ports_.mainLoop.postAfter(SetupBesideSettings::pollInterval,
                              [self = std::weak_ptr<AppModel*>(self_), generation, deadline] {
                                  if (auto alive = self.lock()) (*alive)->attemptPlaceSetup(generation, deadline);
                              });
}

void AppModel::keepSetupWindowVisible() {
    if (const auto setup = panel(onboardingWindow)) ports_.panels.orderFrontRegardless(*setup);
}

void AppModel::moveSetupWindow(const Frame& anchor) {
    const auto setup = panel(onboardingWindow);
    if (!setup) return;
    const auto current = ports_.panels.frame(*setup);
    if (!current) return;

    std::optional<port::ScreenInfo> screen;
    for (const auto& candidate : ports_.screens.screens()) {
        const port::Rect& f = candidate.frame;
        if (anchor.midX() >= f.minX() && anchor.midX() < f.maxX() && anchor.midY() >= f.minY() &&
            anchor.midY() < f.maxY()) {
            screen = candidate;
            break;
        }
    }
    if (!screen) screen = screenOfPanel(*setup);
    if (!screen) screen = mainOrFirstScreen();
    if (!screen) return;

    const port::Rect v = panelArea(*screen, ports_.panels.frameInsets(*setup));
    const Frame placed = SetupBesideSettings::setupWindowBesideSettings(
        current->width, current->height, anchor, {v.x, v.y, v.width, v.height}, SetupBesideSettings::gap);
    ports_.panels.setFrame(*setup, {placed.x, placed.y, placed.width, placed.height});
    keepSetupWindowVisible();
}

void AppModel::bringSetupToFront() {
    if (const auto setup = panel(onboardingWindow)) ports_.panels.makeKeyAndOrderFront(*setup);
}

}  // namespace qb
