// Lookups and the few model changes that several simulated ports share.
#include "platform/sim/SimModel.h"

#include <algorithm>
#include <cmath>

namespace qb::sim {

namespace {
// Looks up applications and windows, keeps the front-to-back stacking order, closes windows and
// applies delayed frame writes. The lookups remember positions in apps only as hints and check
// each one before use, so a moved or removed entry is noticed. Queued writes reach a window's
// frame when settle is called with a time that has caught up with their due time.
bool isWindow(const StackItem& item, std::int64_t number) {
    const auto* n = std::get_if<std::int64_t>(&item);
    return n && *n == number;
}
}  // namespace

const SimApp* SimModel::findApp(std::int32_t pid) const {
    if (auto it = appSpots_.find(pid); it != appSpots_.end()) {
        // A pid that is gone may leave its old index behind; the range and pid tests reject it,
        // and the scan below records a new place if there is one.
        if (it->second < apps.size() && apps[it->second].pid == pid) return &apps[it->second];
    }
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (apps[i].pid != pid) continue;
        appSpots_[pid] = i;
        return &apps[i];
    }
    return nullptr;
}

SimApp* SimModel::findApp(std::int32_t pid) {
    // The const overload does the search; the cast is valid because this object is not const here.
    return const_cast<SimApp*>(static_cast<const SimModel&>(*this).findApp(pid));
}

std::optional<SimModel::WindowSpot> SimModel::spotOf(std::int64_t number) const {
    if (auto it = windowSpots_.find(number); it != windowSpots_.end()) {
        const WindowSpot spot = it->second;
        // Closing a window shifts the later ones: with windows 7, 8 and 9, closing 7 leaves 8
        // remembered at index 1, where 9 now stands, so the number must be compared too.
        if (spot.app < apps.size() && spot.window < apps[spot.app].windows.size() &&
            apps[spot.app].windows[spot.window].number == number) {
            return spot;
        }
    }
    // A miss or a stale spot: the spots are taken afresh, the first window of each number
    // winning as a search in order would.
    windowSpots_.clear();
    for (std::size_t a = 0; a < apps.size(); ++a) {
        for (std::size_t w = 0; w < apps[a].windows.size(); ++w) windowSpots_.try_emplace(apps[a].windows[w].number, WindowSpot{a, w});
    }
    if (auto it = windowSpots_.find(number); it != windowSpots_.end()) return it->second;
    return std::nullopt;
}

// The pointer leads into the vectors of apps, so adding or removing applications or windows can
// invalidate it.
SimWindow* SimModel::findWindow(std::int64_t number) {
    const auto spot = spotOf(number);
    return spot ? &apps[spot->app].windows[spot->window] : nullptr;
}

SimApp* SimModel::ownerOf(std::int64_t number) {
    const auto spot = spotOf(number);
    return spot ? &apps[spot->app] : nullptr;
}

std::optional<std::int64_t> SimModel::frontWindowOf(std::int32_t pid) const {
    const SimApp* app = findApp(pid);
    if (!app) return std::nullopt;
    // The stack decides, not the application's own list: with 5 stacked before 3 and windows
    // listed as 3, 5, the answer is 5. A window missing from the stack is not found.
    for (const auto& item : stacking) {
        const auto* n = std::get_if<std::int64_t>(&item);
        if (!n) continue;
        for (const auto& window : app->windows) {
            if (window.number == *n) return *n;
        }
    }
    return std::nullopt;
}

void SimModel::bringToFront(std::int64_t number) {
    // Removing the old place first keeps the number in the stack only once; a number not stacked
    // yet is simply added.
    std::erase_if(stacking, [number](const StackItem& item) { return isWindow(item, number); });
    stacking.insert(stacking.begin(), StackItem{number});
}

void SimModel::closeWindow(std::int64_t number) {
    std::erase_if(stacking, [number](const StackItem& item) { return isWindow(item, number); });
    for (auto& app : apps) {
        std::erase_if(app.windows, [number](const SimWindow& w) { return w.number == number; });
        if (app.mainWindow == number) app.mainWindow.reset();
    }
    if (focusedWindow != number) return;
    // Focus passes to the next window of the same application, as a window manager does.
    focusedWindow.reset();
    // The closed window has already left both lists, so it cannot be picked again. Focus stays
    // empty without a frontmost application or when that has no stacked window.
    if (frontmostPid) focusedWindow = frontWindowOf(*frontmostPid);
}

namespace {

// One axis as a window manager keeps it: whole steps above the minimum, then no larger than
// the maximum.
double kept(double asked, std::optional<double> minimum, std::optional<double> maximum, double step) {
    const double floor = minimum.value_or(0);
    double value = std::max(asked, floor);
    // Steps count from the minimum, not from zero: 100 asked with minimum 4 and step 10 gives 4 +
    // 9 * 10 = 94. A step of 1 or less changes nothing.
    if (step > 1) value = floor + std::floor((value - floor) / step) * step;
    // Applied last, so the maximum wins over the minimum and may fall between steps: a maximum of
    // 90 turns that 94 into 90.
    if (maximum) value = std::min(value, *maximum);
    return value;
}

port::Size within(const port::Size& asked, const port::SizeHints& hints) {
    const auto& min = hints.minimum;
    const auto& max = hints.maximum;
    return {kept(asked.width, min ? std::optional(min->width) : std::nullopt,
                 max ? std::optional(max->width) : std::nullopt, hints.increment.width),
            kept(asked.height, min ? std::optional(min->height) : std::nullopt,
                 max ? std::optional(max->height) : std::nullopt, hints.increment.height)};
}

}  // namespace

void SimModel::queueWrite(SimWindow& window, PendingWrite write) {
    window.pending.push_back(std::move(write));
    // Without this flag settle returns at once, so a write pushed straight onto pending could stay
    // unapplied.
    writesQueued_ = true;
}

void SimModel::settle(double now) {
    if (!writesQueued_) return;
    bool left = false;
    for (auto& app : apps) {
        for (auto& window : app.windows) {
            // Due writes move to the front in queueing order, not by due time, so of two due
            // position writes the one queued later wins.
            auto due = std::stable_partition(window.pending.begin(), window.pending.end(),
                                             [now](const PendingWrite& w) { return w.due <= now + 1e-9; });
            for (auto it = window.pending.begin(); it != due; ++it) {
                // Each write builds on the frame left by the one before, so a position keeps the
                // size and a size keeps the position.
                port::Rect frame = window.frame.value_or(port::Rect{});
                if (const auto* p = std::get_if<port::Point>(&it->value)) {
                    frame.x = p->x;
                    frame.y = p->y;
                } else if (const auto* s = std::get_if<port::Size>(&it->value)) {
                    const port::Size kept = window.sizeHints ? within(*s, *window.sizeHints) : *s;
                    frame.width = kept.width;
                    frame.height = kept.height;
                }
                window.frame = frame;
            }
            window.pending.erase(window.pending.begin(), due);
            // One window with writes still waiting is enough to keep the next settle from
            // returning early.
            left = left || !window.pending.empty();
        }
    }
    writesQueued_ = left;
}

}  // namespace qb::sim
