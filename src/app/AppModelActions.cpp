// The executors behind the arrange-layer keys and the app hot keys: focus a neighbour, move,
// fill, numbered layouts, display moves, the layout cycle and the app focus action.
#include "app/AppModel.h"

#include <algorithm>
#include <cmath>

#include "core/appid/AppIds.h"
#include "core/base/QuillbayError.h"
#include "core/query/FocusAction.h"
#include "core/tile/DisplayNotice.h"
#include "core/tile/DisplayShift.h"
#include "core/tile/LayoutKind.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/WindowBox.h"
#include "platform/ports/AxNames.h"

namespace qb {

namespace {

bool near(double a, double b) { return std::abs(a - b) < AppModel::sameSpot; }

// A window of the same app at the same spot: how a focused window (whose id is always
// "focus") is found again among the listed ones.
bool atSameSpot(const LiveWindow& a, const LiveWindow& b) {
    return a.pid == b.pid && near(a.frame.x, b.frame.x) && near(a.frame.y, b.frame.y);
}

// The listed window that is `target` itself: the same element, else a window of the same
// app at the same spot. Never merely another window of the app in the same column.
const LiveWindow* findSelf(const std::vector<LiveWindow>& listed, const LiveWindow& target) {
    for (const auto& window : listed) {
        if (window.element == target.element) return &window;
    }
    for (const auto& window : listed) {
        if (atSameSpot(window, target)) return &window;
    }
    return nullptr;
}

// The app hotkey's cycle order: left to right, top to bottom, then by window number (ids
// "cg:<number>" of equal length compare as their numbers), whatever the stacking.
bool cycleOrder(const LiveWindow& a, const LiveWindow& b) {
    if (a.frame.x != b.frame.x) return a.frame.x < b.frame.x;
    if (a.frame.y != b.frame.y) return a.frame.y < b.frame.y;
    if (a.id.size() != b.id.size()) return a.id.size() < b.id.size();
    return a.id < b.id;
}

}  // namespace

std::optional<LiveWindow> AppModel::targetWindow() {
    // A window of this program (settings, a panel) is never the target.
    if (auto focused = client_.focusedWindow(); focused && focused->pid != ports_.workspace.currentPid()) {
        return focused;
    }
    return client_.frontWindow();
}

void AppModel::raise(const LiveWindow& window) {
    ports_.accessibility.setAttribute(window.element, port::ax::main, port::AxValue{true});
    ports_.accessibility.performAction(window.element, port::ax::raiseAction);
    if (ports_.workspace.runningApplication(window.pid)) ports_.workspace.activate(window.pid);
}

void AppModel::moveWindow(const LiveWindow& window, const Frame& target) {
    // Windows sit on whole device pixels. Snapped here, edge by edge, the tiles of a work area
    // of any size keep their shared edges and gaps and end where the area ends; the window
    // system would otherwise round the origin and the size apart.
    const Frame to = wholePixels(target);
    // Title bars are kept in reach: X11 window managers let a frame's top leave the screen, and
    // the title bar, the mouse's only hold on the window, with it. So no frame we write has its
    // top above the work area of the screen it lands on; left and right stay free.
    const auto screen = client_.screenContaining(to);
    const std::optional<Frame> area = screen ? std::optional(client_.usableArea(*screen)) : std::nullopt;
    // A window that cannot shrink to the frame: the manager would grow it right and down from
    // its corner, off the screen; it grows inward from the tile's outer edge instead.
    MinimumFit fit;
    fit.frame = to;
    if (const auto hints = client_.sizeHints(window.element); area && hints && hints->minimum) {
        fit = fitMinimum(to, hints->minimum->width, hints->minimum->height, *area);
    }
    animator_.move(window.element, window.pid, fit.frame, config_.general.animateTiles,
                   area ? std::optional(area->y) : std::nullopt);
    if (recording_) {
        recording_->push_back({window.element, appName(window), fit});
    } else if (fit.grown()) {
        overlay_.showNotice(appName(window) + " is " + minimumSizeWords(fit) + ".", fit.frame);
    }
}

std::string AppModel::appName(const LiveWindow& window) const {
    if (window.bundleIdentifier.empty()) return window.title;
    return AppIds::entryName(window.bundleIdentifier, *ports_.apps.installed()).value_or(window.bundleIdentifier);
}

void AppModel::focusNeighbor(Direction direction) {
    const auto source = targetWindow();
    if (!source) return;
    const auto screen = client_.screenContaining(source->frame);
    if (!screen) return;

    const std::vector<LiveWindow> candidates = client_.windowsOn(screen->id);
    const LiveWindow* self = findSelf(candidates, *source);
    if (!self) return;

    std::vector<WindowBox> boxes;
    boxes.reserve(candidates.size());
    for (const auto& window : candidates) boxes.push_back({window.id, window.frame});
    const auto next = neighborWindow(self->id, direction, boxes);
    if (!next) return;
    for (const auto& window : candidates) {
        if (window.id == *next) {
            raise(window);
            return;
        }
    }
}

void AppModel::moveFocused(Direction direction) {
    const auto window = targetWindow();
    if (!window) return;
    const auto screen = client_.screenContaining(window->frame);
    if (!screen) return;
    const Frame area = client_.usableArea(*screen);
    const double gap = config_.general.tileGap;

    Frame to;
    const auto slot = inferSlot(window->frame, area, gap, sameSpot);
    const auto next = slot ? adjacentSlot(*slot, direction) : std::nullopt;
    if (next) {
        to = frameForTile(*next, area, gap);
    } else {
        // In no slot, or at the edge of its family: nudge by 8 % of the area (moveWindow keeps
        // the top in reach; sideways the window may leave the screen).
        to = window->frame;
        switch (direction) {
        case Direction::left: to.x -= 0.08 * area.width; break;
        case Direction::right: to.x += 0.08 * area.width; break;
        case Direction::up: to.y -= 0.08 * area.height; break;
        case Direction::down: to.y += 0.08 * area.height; break;
        }
    }
    // The target's own element: another window of the app in the same column stays put.
    moveWindow(*window, to);
}

void AppModel::fillFocused() {
    const auto window = targetWindow();
    if (!window) return;
    const auto screen = client_.screenContaining(window->frame);
    if (!screen) return;
    moveWindow(*window, frameForTile(TileSlot::fill, client_.usableArea(*screen), config_.general.tileGap));
}

void AppModel::applyLayoutNumber(int number) {
    const auto kind = layoutKind(number);
    if (!kind) return;
    const auto screen = client_.mainScreen();
    if (!screen) return;
    const Frame area = client_.usableArea(*screen);

    std::vector<LiveWindow> windows = client_.windowsOn(screen->id);
    // Columns left to right, top to bottom within a column. Not transitive for chains of
    // near x values; any stable order is acceptable then.
    std::stable_sort(windows.begin(), windows.end(), [](const LiveWindow& a, const LiveWindow& b) {
        if (std::abs(a.frame.x - b.frame.x) > sameSpot) return a.frame.x < b.frame.x;
        return a.frame.y < b.frame.y;
    });
    const auto frames = framesForLayout(*kind, std::max(static_cast<int>(windows.size()), 1), area,
                                        config_.general.tileGap);
    for (std::size_t i = 0; i < windows.size() && i < frames.size(); ++i) moveWindow(windows[i], frames[i]);
}

void AppModel::moveFocusedDisplay(int step) {
    std::vector<Frame> areas;
    for (const auto& screen : client_.orderedScreens()) areas.push_back(client_.usableArea(screen));
    const auto window = targetWindow();
    const DisplayShift shift = displayMove(window ? window->frame : Frame{}, areas, step, config_.general.tileGap);
    if (shift.kind == DisplayShift::Kind::onlyOneDisplay) {
        overlay_.showNotice(std::string(DisplayNotice::onlyOne),
                            window ? std::optional<Frame>(window->frame) : std::nullopt);
        return;
    }
    if (window) moveWindow(*window, shift.frame);
}

void AppModel::cycleLayouts() {
    if (config_.layouts.empty()) {
        chordFailed("No saved layouts.", [this] { return config_.layouts.empty(); },
                    "No saved layouts. Save one with: quillbay layout save <name>");
        return;
    }
    const std::size_t index = static_cast<std::size_t>(layoutCursor_ % config_.layouts.size());
    // Advanced before applying, so a failing layout does not block the cycle.
    ++layoutCursor_;
    const std::string name = config_.layouts[index].name;
    try {
        applyLayout(name);
        setBanner("");
    } catch (const QuillbayError& error) {
        chordFailed(error.description());
    }
}

void AppModel::focusBundle(const std::string& bundleIdentifier) {
    const auto installed = ports_.apps.installed();
    const auto ownsApp = [&](const port::RunningApp& app) {
        return AppIds::owns(bundleIdentifier, app.bundleIdentifier, app.identity, *installed);
    };
    // An app may run a process per window (xterm): each of them is the app.
    std::vector<port::RunningApp> running;
    for (auto& app : ports_.workspace.runningApplications()) {
        if (!app.terminated && ownsApp(app)) running.push_back(std::move(app));
    }
    const auto front = ports_.workspace.frontmostApplication();
    const bool isFrontmost = front && ownsApp(*front);

    std::vector<LiveWindow> windows;
    for (auto& window : client_.windows()) {
        if (owns(bundleIdentifier, window)) windows.push_back(std::move(window));
    }
    // Bringing the app forward brings its window in front, whichever process shows it.
    std::optional<std::int32_t> focusPid;
    if (!windows.empty()) {
        focusPid = windows.front().pid;
    } else if (!running.empty()) {
        focusPid = running.front().pid;
    }
    // The cycle's order must not follow the stacking: each press changes it, and two windows
    // of one column would then trade places at every press, leaving the others unreached.
    std::sort(windows.begin(), windows.end(), cycleOrder);

    // The focused window itself, not merely a window of the app at the same spot: two windows
    // may share a frame.
    std::optional<int> focusedIndex;
    if (const auto focused = client_.focusedWindow()) {
        if (const LiveWindow* self = findSelf(windows, *focused)) {
            focusedIndex = static_cast<int>(self - windows.data());
        }
    }

    const FocusAction action = focusAction(!running.empty(), isFrontmost, static_cast<int>(windows.size()),
                                           focusedIndex, config_.general.cycleWindows, config_.general.hideOnRepeat);
    // A chord whose app cannot be found or started says so where the user is looking.
    const auto launch = [&] {
        if (!openBundle(bundleIdentifier)) {
            overlay_.showNotice(banner_, std::nullopt);
            return;
        }
        awaitWindow(bundleIdentifier, chordLaunchWait, [this](std::optional<std::string> failure) {
            if (failure) chordFailed(std::move(*failure));
        });
    };
    switch (action.kind) {
    case FocusAction::Kind::launch: launch(); break;
    case FocusAction::Kind::focus:
        if (focusPid) {
            ports_.workspace.activate(*focusPid);
        } else {
            launch();
        }
        break;
    case FocusAction::Kind::hide:
        for (const auto& app : running) ports_.workspace.hide(app.pid);
        break;
    case FocusAction::Kind::cycle:
        if (action.index >= 0 && static_cast<std::size_t>(action.index) < windows.size()) {
            raise(windows[static_cast<std::size_t>(action.index)]);
        }
        break;
    }
}

}  // namespace qb
