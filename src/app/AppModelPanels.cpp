// The app's panels: opening, sizing and placing them, and forgetting them when they close.
// Screens and panel frames are in the bottom-left space of the screen port, in its pixels; the
// windows' sizes and margins are in points of their views, times the panel host's scale.
#include "app/AppModel.h"

#include <algorithm>

namespace qb {

namespace {

struct PanelKind {
    std::string_view windowId;
    std::string_view title;
    port::Size size;
};

constexpr PanelKind panelKinds[] = {
    {AppModel::settingsWindow, "Settings", {720, 620}},
    {AppModel::onboardingWindow, "Quillbay", {760, 674}},
    {AppModel::newAppWindow, "New web app", {500, 540}},
};

double overlapArea(const port::Rect& a, const port::Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

void AppModel::show(const std::string& windowId) {
    for (const auto& kind : panelKinds) {
        if (kind.windowId == windowId) {
            present(windowId, std::string(kind.title), kind.size);
            return;
        }
    }
}

void AppModel::present(const std::string& windowId, const std::string& title, port::Size size) {
    if (!panelHandlerSet_) {
        panelHandlerSet_ = true;
        ports_.panels.setWillClose([self = std::weak_ptr<AppModel*>(self_)](port::PanelHandle closing) {
            if (auto alive = self.lock()) (*alive)->panelWillClose(closing);
        });
    }
    if (const auto open = panel(windowId)) {
        // Placement happens only once: a panel the user moved stays where it is.
        ports_.panels.makeKeyAndOrderFront(*open);
        return;
    }

    // A window opened anew starts clean: of the messages it showed last time, and of those it
    // never showed (bannerShownIn).
    if (bannerOrigin_ == windowId) setBannerFrom({}, "");
    panelOpenedAt_[windowId] = bannerWrites_;
    const port::Size fitted = fittedContentSize(size);
    const port::PanelHandle handle = ports_.panels.create({windowId, title, fitted});

    auto screen = screenOfPanel(handle);
    if (!screen) screen = mainOrFirstScreen();
    const double s = ports_.panels.scale();
    const port::Size minimum = screen ? port::Size{std::min(screen->visibleFrame.width, 360 * s),
                                                   std::min(screen->visibleFrame.height, 220 * s)}
                                      : port::Size{std::min(fitted.width, 360 * s), std::min(fitted.height, 220 * s)};
    ports_.panels.setMinimumContentSize(handle, minimum);
    placeWithinVisibleScreen(handle);
    panels_[windowId] = handle;
    ports_.panels.makeKeyAndOrderFront(handle);

    if (options_.setupProbe) {
        // Screenshots of the setup steps find the window in a fixed corner.
        auto corner = screenOfPanel(handle);
        if (!corner) corner = mainOrFirstScreen();
        const auto frame = ports_.panels.frame(handle);
        if (corner && frame) {
            const port::Rect& visible = corner->visibleFrame;
            ports_.panels.setFrame(handle, {visible.maxX() - frame->width - 28 * s, visible.minY() + 28 * s,
                                            frame->width, frame->height});
        }
    }

    // Once more after the first layout: the window manager may have mapped the panel behind
    // the window that had the focus.
    ports_.mainLoop.post([self = std::weak_ptr<AppModel*>(self_), id = windowId, handle] {
        auto alive = self.lock();
        if (!alive || (*alive)->panel(id) != handle) return;
        (*alive)->ports_.panels.makeKeyAndOrderFront(handle);
    });
}

port::Size AppModel::fittedContentSize(port::Size size) {
    const double s = ports_.panels.scale();
    port::Rect visible{0, 0, 800 * s, 600 * s};
    if (const auto screen = mainOrFirstScreen()) visible = screen->visibleFrame;
    return {std::min(std::max(visible.width - 16 * s, 320 * s), size.width * s),
            std::min(std::max(visible.height - 16 * s, 200 * s), size.height * s)};
}

void AppModel::placeWithinVisibleScreen(port::PanelHandle handle) {
    const auto frame = ports_.panels.frame(handle);
    if (!frame) return;
    auto screen = screenOfPanel(handle);
    if (!screen) screen = mainOrFirstScreen();
    // Without any screen the window system's own placement stands.
    if (!screen) return;

    const port::Rect& visible = screen->visibleFrame;
    const double s = ports_.panels.scale();
    const double w = std::min(frame->width, visible.width - 16 * s);
    const double h = std::min(frame->height, visible.height - 16 * s);
    double x = visible.midX() - w / 2;
    double y = visible.midY() - h / 2;
    if (x < visible.minX()) x = visible.minX() + 8 * s;
    if (y < visible.minY()) y = visible.minY() + 8 * s;
    if (x + w > visible.maxX()) x = visible.maxX() - w - 8 * s;
    if (y + h > visible.maxY()) y = visible.maxY() - h - 8 * s;
    ports_.panels.setFrame(handle, {x, y, w, h});
}

void AppModel::panelWillClose(port::PanelHandle handle) {
    const bool wasSetup = panel(onboardingWindow) == handle;
    std::erase_if(panels_, [handle, this](const auto& entry) {
        if (entry.second != handle) return false;
        panelOpenedAt_.erase(entry.first);
        return true;
    });
    if (wasSetup && !quitting() && !options_.setupProbe) completeOnboarding();
}

std::optional<port::PanelHandle> AppModel::panel(std::string_view windowId) const {
    const auto found = panels_.find(windowId);
    if (found == panels_.end()) return std::nullopt;
    return found->second;
}

void AppModel::closeMenu() { ports_.panels.closeMenus(); }

std::optional<port::ScreenInfo> AppModel::screenOfPanel(port::PanelHandle handle) {
    const auto frame = ports_.panels.frame(handle);
    if (!frame) return std::nullopt;
    // The screen showing most of the window, as window systems decide it.
    std::optional<port::ScreenInfo> best;
    double bestArea = 0;
    for (const auto& screen : ports_.screens.screens()) {
        const double area = overlapArea(screen.frame, *frame);
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

std::optional<port::ScreenInfo> AppModel::mainOrFirstScreen() {
    const auto screens = ports_.screens.screens();
    if (screens.empty()) return std::nullopt;
    if (const auto main = ports_.screens.mainScreen()) {
        for (const auto& screen : screens) {
            if (screen.id == *main) return screen;
        }
    }
    return screens.front();
}

}  // namespace qb
