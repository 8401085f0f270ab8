// The app's panels: opening, sizing and placing them, and forgetting them when they close.
// Screens and panel frames are in the bottom-left space of the screen port, in its pixels; the
// windows' sizes and margins are in points of their views, times the panel host's scale.
#include "app/AppModel.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

struct PanelKind {
    std::string_view windowId;
    std::string_view title;
    port::Size size;
    bool fitsContent = false;  // no taller than its view needs: a short form
};

constexpr PanelKind panelKinds[] = {
    {AppModel::settingsWindow, "Settings", {720, 620}},
    {AppModel::onboardingWindow, "Quillbay", {760, 674}},
    {AppModel::newAppWindow, "New web app", {500, 540}, true},
};

constexpr port::Size panelFloor = port::smallestOwnWindow;

double overlapArea(const port::Rect& a, const port::Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

// The content frame grown by the window manager's frame around it (bottom-left space).
port::Rect outerFrame(const port::Rect& content, const port::FrameInsets& insets) {
    return {content.x - insets.left, content.y - insets.bottom, content.width + insets.left + insets.right,
            content.height + insets.top + insets.bottom};
}

// The window host rounds a frame to whole pixels (and may place a window a pixel off at a
// fractional scale): a frame read back within a pixel is the one that was set.
bool sameWithinAPixel(const port::Rect& a, const port::Rect& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.width - b.width) <= 1 &&
           std::abs(a.height - b.height) <= 1;
}

bool inside(const port::Rect& inner, const port::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

}  // namespace

void AppModel::show(const std::string& windowId) {
    for (const auto& kind : panelKinds) {
        if (kind.windowId == windowId) {
            present(windowId, std::string(kind.title), kind.size, kind.fitsContent);
            return;
        }
    }
}

void AppModel::present(const std::string& windowId, const std::string& title, port::Size size, bool fitsContent) {
    if (!panelHandlerSet_) {
        panelHandlerSet_ = true;
        ports_.panels.setWillClose([self = std::weak_ptr<AppModel*>(self_)](port::PanelHandle closing) {
            if (auto alive = self.lock()) (*alive)->panelWillClose(closing);
        });
        ports_.panels.setFramed([self = std::weak_ptr<AppModel*>(self_)](port::PanelHandle framed) {
            if (auto alive = self.lock()) (*alive)->panelFramed(framed);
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
    if (fitsContent) {
        // A short form gets no empty space below it; a taller one scrolls within the limit.
        const auto natural = ports_.panels.naturalHeight(handle);
        if (natural && *natural > 0 && *natural < fitted.height) {
            ports_.panels.setFrame(handle, {0, 0, fitted.width, std::ceil(*natural)});
        }
    }

    auto screen = screenOfPanel(handle);
    if (!screen) screen = mainOrFirstScreen();
    const double s = ports_.panels.scale();
    // The window manager's frame takes its share of the screen too.
    const port::FrameInsets insets = ports_.panels.frameInsets(handle);
    std::optional<port::Rect> area;
    if (screen) area = panelArea(*screen, insets);
    const port::Size room = area ? port::Size{area->width - insets.left - insets.right,
                                              area->height - insets.top - insets.bottom}
                                 : fitted;
    const port::Size minimum = {std::max(1.0, std::min(room.width, panelFloor.width * s)),
                                std::max(1.0, std::min(room.height, panelFloor.height * s))};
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
            const port::Rect visible = panelArea(*corner, insets);
            ports_.panels.setFrame(handle, {visible.maxX() - frame->width - insets.right - 28 * s,
                                            visible.minY() + insets.bottom + 28 * s, frame->width, frame->height});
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
    if (const auto screen = mainOrFirstScreen()) visible = panelArea(*screen, {});
    return {std::min(std::max(visible.width - 16 * s, 320 * s), size.width * s),
            std::min(std::max(visible.height - 16 * s, 200 * s), size.height * s)};
}

std::optional<port::Rect> AppModel::centredPanelFrame(port::PanelHandle handle) {
    const auto frame = ports_.panels.frame(handle);
    if (!frame) return std::nullopt;
    auto screen = screenOfPanel(handle);
    if (!screen) screen = mainOrFirstScreen();
    // Without any screen the window system's own placement stands.
    if (!screen) return std::nullopt;

    // The window as the screen shows it: the content with the manager's frame around it.
    const port::FrameInsets in = ports_.panels.frameInsets(handle);
    const port::Rect visible = panelArea(*screen, in);
    const double s = ports_.panels.scale();
    const double w = std::min(frame->width, visible.width - in.left - in.right - 16 * s);
    const double h = std::min(frame->height, visible.height - in.top - in.bottom - 16 * s);
    const double outerWidth = w + in.left + in.right;
    const double outerHeight = h + in.top + in.bottom;
    double x = visible.midX() - outerWidth / 2;
    double y = visible.midY() - outerHeight / 2;
    if (x < visible.minX()) x = visible.minX() + 8 * s;
    if (y < visible.minY()) y = visible.minY() + 8 * s;
    if (x + outerWidth > visible.maxX()) x = visible.maxX() - outerWidth - 8 * s;
    if (y + outerHeight > visible.maxY()) y = visible.maxY() - outerHeight - 8 * s;
    return port::Rect{x + in.left, y + in.bottom, w, h};
}

void AppModel::placeWithinVisibleScreen(port::PanelHandle handle) {
    const auto placed = centredPanelFrame(handle);
    if (!placed) return;
    ports_.panels.setFrame(handle, *placed);
    panelPlaced_[handle] = *placed;
}

void AppModel::panelFramed(port::PanelHandle handle) {
    const auto frame = ports_.panels.frame(handle);
    if (!frame) return;
    // Placed before the manager framed it (the first panel is): placed again, frame and all.
    // The first framing is the manager's, not a move of the user's, wherever the window system
    // says the panel is while the manager builds the frame.
    const bool firstFraming = panelFramedOnce_.insert(handle).second;
    if (const auto placed = panelPlaced_.find(handle);
        placed != panelPlaced_.end() && (firstFraming || sameWithinAPixel(placed->second, *frame))) {
        if (const auto centred = centredPanelFrame(handle); centred && !sameWithinAPixel(*centred, placed->second)) {
            placeWithinVisibleScreen(handle);
        }
        return;
    }
    auto screen = screenOfPanel(handle);
    if (!screen) screen = mainOrFirstScreen();
    if (!screen) return;
    const port::FrameInsets in = ports_.panels.frameInsets(handle);
    const port::Rect visible = panelArea(*screen, in);
    const port::Rect outer = outerFrame(*frame, in);
    if (inside(outer, visible)) return;

    // The user moved it, and the manager's new frame reaches past the screen: it comes in by as
    // little as it must, 8 points from the edges it crossed, and gets smaller only where the
    // screen is too small for it.
    const double s = ports_.panels.scale();
    const double w = std::min(frame->width, visible.width - in.left - in.right - 16 * s);
    const double h = std::min(frame->height, visible.height - in.top - in.bottom - 16 * s);
    const double outerWidth = w + in.left + in.right;
    const double outerHeight = h + in.top + in.bottom;
    const auto within = [s](double at, double length, double low, double high) {
        if (at < low) return low + 8 * s;
        if (at + length > high) return high - length - 8 * s;
        return at;
    };
    const double x = within(outer.x, outerWidth, visible.minX(), visible.maxX());
    const double y = within(outer.y + outer.height - outerHeight, outerHeight, visible.minY(), visible.maxY());
    const port::Rect placed{x + in.left, y + in.bottom, w, h};
    ports_.panels.setFrame(handle, placed);
    panelPlaced_[handle] = placed;
}

void AppModel::panelWillClose(port::PanelHandle handle) {
    const bool wasSetup = panel(onboardingWindow) == handle;
    panelPlaced_.erase(handle);
    panelFramedOnce_.erase(handle);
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

port::Rect AppModel::panelArea(const port::ScreenInfo& screen, const port::FrameInsets& insets) {
    // A window squeezed into a few pixels is of no use, and one that does not fit them is
    // pushed off the screen.
    const double s = ports_.panels.scale();
    return screen.roomFor({panelFloor.width * s + insets.left + insets.right,
                           panelFloor.height * s + insets.top + insets.bottom});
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
