// Window listing, focus and front window, screens and the frame write, over the ports.
#include "engine/AccessibilityClient.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/appid/AppIds.h"
#include "core/base/Decimal.h"
#include "platform/ports/AxNames.h"

namespace qb {

namespace ax = port::ax;

namespace {

Frame toFrame(const port::Rect& r) { return {r.x, r.y, r.width, r.height}; }

bool near(const Frame& a, const Frame& b) {
    const double t = AccessibilityClient::rowTolerance;
    return std::abs(a.x - b.x) < t && std::abs(a.y - b.y) < t && std::abs(a.width - b.width) < t &&
           std::abs(a.height - b.height) < t;
}

double distance(const Frame& a, const Frame& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.width - b.width) + std::abs(a.height - b.height);
}

std::string windowId(std::int64_t number) { return "cg:" + decimalText(number); }

template <typename T>
std::optional<T> read(port::AccessibilityPort& access, port::AxElement element, std::string_view name) {
    port::AxValue value;
    if (access.copyAttribute(element, name, value) != port::AxError::success) return std::nullopt;
    if (const auto* typed = std::get_if<T>(&value)) return *typed;
    return std::nullopt;
}

std::optional<double> readNumber(port::AccessibilityPort& access, port::AxElement element, std::string_view name) {
    port::AxValue value;
    if (access.copyAttribute(element, name, value) != port::AxError::success) return std::nullopt;
    return port::axNumber(value);
}

// A window that passed the attribute filters, waiting for its window-list row (an index
// into the table).
struct Candidate {
    port::AxElement element;
    Frame frame;
    std::optional<std::int64_t> ownNumber;
    std::optional<std::size_t> matched;
};

// A listed window and its row, front-most rows first.
struct Listed {
    LiveWindow window;
    std::size_t row = 0;
};

// The windows of one app together, where its first process stands. An app may run a process
// per window (xterm): its windows then go front to back across the processes, so the app's
// first window is the one in front, as it is for an app with one process. A window without an
// app id belongs to its own process alone.
std::vector<LiveWindow> groupedByApp(std::vector<Listed> listed) {
    struct Group {
        std::vector<Listed> windows;
        bool severalProcesses = false;
    };
    std::vector<Group> groups;
    std::map<std::pair<std::string, std::int32_t>, std::size_t> groupOf;
    for (auto& item : listed) {
        const std::string& app = item.window.bundleIdentifier;
        const auto key = std::make_pair(app, app.empty() ? item.window.pid : 0);
        const auto [found, added] = groupOf.emplace(key, groups.size());
        if (added) groups.emplace_back();
        Group& group = groups[found->second];
        if (!group.windows.empty() && group.windows.front().window.pid != item.window.pid) {
            group.severalProcesses = true;
        }
        group.windows.push_back(std::move(item));
    }
    std::vector<LiveWindow> out;
    out.reserve(listed.size());
    for (Group& group : groups) {
        // One process lists its own windows in its own order, which stays.
        if (group.severalProcesses) {
            std::stable_sort(group.windows.begin(), group.windows.end(),
                             [](const Listed& a, const Listed& b) { return a.row < b.row; });
        }
        for (Listed& item : group.windows) out.push_back(std::move(item.window));
    }
    return out;
}

}  // namespace

std::vector<AccessibilityClient::Row> AccessibilityClient::rows() {
    std::vector<Row> out;
    auto list = ports_.windowServer.windowList(true, true);
    if (!list) return out;
    for (const auto& row : *list) {
        if (row.layer.value_or(0) != 0) continue;
        if (!row.number || !row.ownerPid || !row.bounds) continue;
        out.push_back({*row.number, *row.ownerPid, toFrame(*row.bounds)});
    }
    return out;
}

std::optional<port::SizeHints> AccessibilityClient::sizeHints(port::AxElement window) {
    return ports_.accessibility.sizeHints(window);
}

std::optional<Frame> AccessibilityClient::frameOf(port::AxElement window) {
    auto& access = ports_.accessibility;
    auto position = read<port::Point>(access, window, ax::position);
    if (!position) return std::nullopt;
    auto size = read<port::Size>(access, window, ax::size);
    if (!size) return std::nullopt;
    return Frame{position->x, position->y, size->width, size->height};
}

std::vector<LiveWindow> AccessibilityClient::windows() {
    // A desktop at rest lists the same windows every census: the last listing stands until
    // the backend or the installed apps say something changed.
    const auto generation = ports_.accessibility.generation();
    const auto installed = ports_.apps.installed();
    if (generation && listed_ && listed_->generation == *generation && listed_->installed == installed) {
        return listed_->windows;
    }
    std::vector<Row> table = rows();
    std::vector<LiveWindow> out = windowsFrom(table);
    if (generation) {
        listed_ = Listing{*generation, installed, out, std::move(table)};
    } else {
        listed_.reset();
    }
    return out;
}

std::vector<AccessibilityClient::Stacked> AccessibilityClient::stacking() {
    const auto generation = ports_.accessibility.generation();
    const std::vector<Row> table = generation && listed_ && listed_->generation == *generation ? listed_->rows : rows();
    std::vector<Stacked> out;
    out.reserve(table.size());
    for (const Row& row : table) out.push_back({windowId(row.number), row.frame});
    return out;
}

std::vector<LiveWindow> AccessibilityClient::windowsFrom(const std::vector<Row>& table) {
    auto& access = ports_.accessibility;
    std::vector<bool> taken(table.size(), false);
    std::vector<Listed> out;

    // Each application only ever looks at its own rows, in table order.
    std::unordered_map<std::int32_t, std::vector<std::size_t>> rowsByPid;
    for (std::size_t r = 0; r < table.size(); ++r) rowsByPid[table[r].pid].push_back(r);
    const std::vector<std::size_t> noRows;
    const auto installed = ports_.apps.installed();

    for (const auto& app : ports_.workspace.runningApplications()) {
        if (app.policy != port::ActivationPolicy::regular) continue;
        if (app.bundleIdentifier == ownBundleIdentifier) continue;
        auto elements = read<std::vector<port::AxElement>>(access, access.application(app.pid), ax::windows);
        if (!elements) continue;

        std::vector<Candidate> candidates;
        for (const auto& element : *elements) {
            auto frame = frameOf(element);
            if (!frame) continue;
            if (frame->width < minimumSide || frame->height < minimumSide) continue;
            if (auto role = read<std::string>(access, element, ax::role); role && *role != ax::roleWindow) continue;
            if (auto subrole = read<std::string>(access, element, ax::subrole);
                subrole && (*subrole == ax::subroleDialog || *subrole == ax::subroleSystemDialog ||
                            *subrole == ax::subroleUnknown)) {
                continue;
            }
            if (auto minimized = readNumber(access, element, ax::minimized); minimized && *minimized != 0) continue;
            if (auto full = readNumber(access, element, ax::fullScreen); full && *full != 0) continue;
            candidates.push_back({element, *frame, access.windowNumber(element), std::nullopt});
        }
        if (candidates.empty()) continue;

        const auto found = rowsByPid.find(app.pid);
        const std::vector<std::size_t>& own = found == rowsByPid.end() ? noRows : found->second;

        // A window whose number the port knows takes its own row. Matching by frame alone
        // would give two windows of one application at nearly the same frame the same row,
        // and so the same id. Its own row counts wherever it puts the window: the row and the
        // frame are read one after the other, and a window the manager moved in between (a
        // glide under way) is the same window, not one gone from the screen.
        std::unordered_map<std::int64_t, std::vector<std::size_t>> rowsByNumber;
        for (std::size_t r : own) rowsByNumber[table[r].number].push_back(r);
        for (auto& c : candidates) {
            if (!c.ownNumber) continue;
            const auto numbered = rowsByNumber.find(*c.ownNumber);
            if (numbered == rowsByNumber.end()) continue;
            for (std::size_t r : numbered->second) {
                if (taken[r]) continue;
                taken[r] = true;
                c.matched = r;
                break;
            }
        }
        // Without numbers: one row per window, the closest pairs first, ties to the
        // front-most row.
        std::vector<std::tuple<double, std::size_t, std::size_t>> pairs;
        for (std::size_t w = 0; w < candidates.size(); ++w) {
            const auto& c = candidates[w];
            if (c.ownNumber) continue;
            for (std::size_t r : own) {
                if (taken[r] || !near(c.frame, table[r].frame)) continue;
                pairs.emplace_back(distance(c.frame, table[r].frame), r, w);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [d, r, w] : pairs) {
            if (taken[r] || candidates[w].matched) continue;
            taken[r] = true;
            candidates[w].matched = r;
        }

        for (const auto& c : candidates) {
            if (!c.matched) continue;
            LiveWindow window;
            window.id = windowId(table[*c.matched].number);
            window.pid = app.pid;
            // Each window by its own identity: one process may show windows of several apps.
            if (auto identity = access.identity(c.element)) {
                window.bundleIdentifier = ports_.apps.appIdOf(*identity, installed);
                window.identity = std::move(*identity);
                if (window.bundleIdentifier == ownBundleIdentifier) continue;
            } else {
                window.bundleIdentifier = app.bundleIdentifier;
                window.identity = app.identity;
            }
            window.title = read<std::string>(access, c.element, ax::title).value_or("");
            window.frame = c.frame;
            window.element = c.element;
            out.push_back({std::move(window), *c.matched});
        }
    }
    return groupedByApp(std::move(out));
}

std::optional<LiveWindow> AccessibilityClient::focusedWindow() {
    auto& access = ports_.accessibility;
    auto element = read<port::AxElement>(access, access.systemWide(), ax::focusedWindow);
    if (!element) return std::nullopt;
    auto frame = frameOf(*element);
    if (!frame) return std::nullopt;

    LiveWindow window;
    window.id = "focus";
    if (auto pid = access.pid(*element)) {
        window.pid = *pid;
    } else if (auto front = ports_.workspace.frontmostApplication()) {
        window.pid = front->pid;
    }
    if (auto identity = access.identity(*element)) {
        window.bundleIdentifier = ports_.apps.appIdOf(*identity, ports_.apps.installed());
        window.identity = std::move(*identity);
    } else if (auto app = ports_.workspace.runningApplication(window.pid)) {
        window.bundleIdentifier = app->bundleIdentifier;
        window.identity = app->identity;
    }
    window.title = read<std::string>(access, *element, ax::title).value_or("");
    window.frame = *frame;
    window.element = *element;
    return window;
}

std::optional<LiveWindow> AccessibilityClient::frontWindow() {
    // One window list serves both the listing and the front-to-back order.
    const std::vector<Row> table = rows();
    const std::vector<LiveWindow> listed = windowsFrom(table);
    if (listed.empty()) return std::nullopt;
    // The listed windows of each application, in listing order.
    std::unordered_map<std::int32_t, std::vector<const LiveWindow*>> byPid;
    for (const auto& window : listed) byPid[window.pid].push_back(&window);
    for (const auto& row : table) {
        const auto found = byPid.find(row.pid);
        if (found == byPid.end()) continue;
        // The row's own window first: another window of the application may sit at nearly the
        // same frame further back.
        const std::string id = windowId(row.number);
        for (const LiveWindow* window : found->second) {
            if (window->id == id) return *window;
        }
        for (const LiveWindow* window : found->second) {
            if (near(window->frame, row.frame)) return *window;
        }
    }
    return listed.front();
}

void AccessibilityClient::setFrame(port::AxElement window, const Frame& frame, AxisWrite order) {
    ports_.accessibility.setFrame(window, port::Point{frame.x, frame.y},
                                  port::Size{std::max(frame.width, 1.0), std::max(frame.height, 1.0)},
                                  order == AxisWrite::sizeThenPosition);
}

double AccessibilityClient::primaryHeight() { return ports_.screens.flipHeight(); }

Frame AccessibilityClient::usableArea(const port::ScreenInfo& screen) {
    return topLeftFrame(toFrame(screen.visibleFrame), primaryHeight());
}

std::vector<port::ScreenInfo> AccessibilityClient::orderedScreens() {
    std::vector<port::ScreenInfo> screens = ports_.screens.screens();
    std::stable_sort(screens.begin(), screens.end(), [](const port::ScreenInfo& a, const port::ScreenInfo& b) {
        if (std::abs(a.frame.x - b.frame.x) <= 1) return a.frame.y < b.frame.y;
        return a.frame.x < b.frame.x;
    });
    return screens;
}

std::optional<port::ScreenInfo> AccessibilityClient::mainOrFirst(const std::vector<port::ScreenInfo>& ordered) {
    if (auto main = ports_.screens.mainScreen()) {
        for (const auto& screen : ordered) {
            if (screen.id == *main) return screen;
        }
    }
    if (ordered.empty()) return std::nullopt;
    return ordered.front();
}

std::optional<port::ScreenInfo> AccessibilityClient::mainScreen() {
    const std::vector<port::ScreenInfo> screens = ports_.screens.screens();
    if (screens.empty()) return std::nullopt;
    if (auto id = ports_.screens.mainScreen()) {
        for (const auto& screen : screens) {
            if (screen.id == *id) return screen;
        }
    }
    return screens.front();
}

std::optional<port::ScreenInfo> AccessibilityClient::screenContaining(const Frame& frame) {
    return screenContaining(frame, orderedScreens(), primaryHeight());
}

std::optional<port::ScreenInfo> AccessibilityClient::screenContaining(const Frame& frame,
                                                                      const std::vector<port::ScreenInfo>& ordered,
                                                                      double flip) {
    const double cx = frame.midX();
    const double cy = frame.midY();
    for (const auto& screen : ordered) {
        const Frame area = topLeftFrame(toFrame(screen.visibleFrame), flip);
        if (cx >= area.x && cx < area.maxX() && cy >= area.y && cy < area.maxY()) return screen;
    }
    return mainOrFirst(ordered);
}

std::vector<LiveWindow> AccessibilityClient::windowsOn(const port::ScreenId& screen) {
    // The screens are read once for the whole listing, not once per window: on a real desktop
    // each read is a round of server requests.
    const std::vector<port::ScreenInfo> ordered = orderedScreens();
    const double flip = primaryHeight();
    std::vector<LiveWindow> out;
    for (auto& window : windows()) {
        const auto on = screenContaining(window.frame, ordered, flip);
        if (on && on->id == screen) out.push_back(std::move(window));
    }
    return out;
}

std::optional<port::ScreenInfo> AccessibilityClient::screenAt(std::optional<int> number) {
    const std::vector<port::ScreenInfo> ordered = orderedScreens();
    if (ordered.empty()) return std::nullopt;
    if (number && *number >= 1 && static_cast<std::size_t>(*number) <= ordered.size()) {
        return ordered[static_cast<std::size_t>(*number - 1)];
    }
    return mainOrFirst(ordered);
}

void AccessibilityClient::closeSystemSettingsWindow() {
    auto& access = ports_.accessibility;
    for (const auto& app : ports_.workspace.runningApplications()) {
        if (app.terminated || app.bundleIdentifier != systemSettingsBundleIdentifier) continue;
        auto elements = read<std::vector<port::AxElement>>(access, access.application(app.pid), ax::windows);
        if (!elements) continue;
        std::vector<std::pair<double, port::AxElement>> bySize;
        for (const auto& element : *elements) {
            auto frame = frameOf(element);
            bySize.emplace_back(frame ? frame->width * frame->height : 0.0, element);
        }
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [area, element] : bySize) {
            auto button = read<port::AxElement>(access, element, ax::closeButton);
            if (!button) continue;
            access.performAction(*button, ax::pressAction);
            return;
        }
    }
}

}  // namespace qb
