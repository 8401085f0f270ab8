// The window census (the only way to notice new windows), auto-placement of new windows, and
// the launch operations: where an app lives and opening it.
#include "app/AppModel.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "core/appid/AppIds.h"
#include "core/base/QuillbayError.h"
#include "core/paths/QuillbayPaths.h"
#include "core/tile/TileGeometry.h"
#include "core/web/BundleFolder.h"

namespace qb {

namespace {

// A display number of the configuration as the screen lookup takes it; one beyond int's
// range is out of range anyway, which means the main screen.
std::optional<int> displayNumber(std::optional<std::int64_t> display) {
    if (!display) return std::nullopt;
    if (*display < INT_MIN || *display > INT_MAX) return 0;
    return static_cast<int>(*display);
}

}  // namespace

void AppModel::census() {
    const bool trusted = ports_.accessibility.isProcessTrusted();
    if (trusted != accessibilityOn_) {
        accessibilityOn_ = trusted;
        changed();
    }
    rememberAccessibilityGrant();
    noteInputMonitoring();
    if (!accessibilityOn_) return;

    const std::vector<LiveWindow> current = client_.windows();
    std::set<std::string> ids;
    for (const auto& window : current) ids.insert(window.id);
    // Windows open at start-up, or when access is first granted, are never placed.
    if (!seededCensus_) {
        seenWindows_ = std::move(ids);
        seededCensus_ = true;
        return;
    }
    std::vector<const LiveWindow*> fresh;
    for (const auto& window : current) {
        if (!seenWindows_.contains(window.id)) fresh.push_back(&window);
    }
    seenWindows_ = std::move(ids);
    for (const LiveWindow* window : fresh) placeNew(*window);
}

void AppModel::placeNew(const LiveWindow& window) {
    for (auto pending = pendingSnap_.begin(); pending != pendingSnap_.end(); ++pending) {
        if (!owns(pending->first, window)) continue;
        const PendingSnap snap = pending->second;
        pendingSnap_.erase(pending);
        place(window, snap.slot, snap.display);
        return;
    }
    const auto isApp = [&](std::string_view app) { return owns(app, window); };
    if (const auto rule = rules_->matchingRule(isApp, window.title)) {
        // A rule whose tile names no slot does not stop the search.
        if (const auto slot = parseTileSlot(rule->tile)) {
            place(window, *slot, displayNumber(rule->display));
            return;
        }
    }
    for (const auto& app : config_.apps) {
        if (!owns(app.spec.bundleIdentifier, window)) continue;
        if (app.spec.tile) {
            if (const auto slot = parseTileSlot(*app.spec.tile)) {
                place(window, *slot, std::nullopt);
                return;
            }
        }
        break;
    }
    if (config_.general.autoTile) {
        const TileSlot slot = autoTileSide_ ? TileSlot::rightHalf : TileSlot::leftHalf;
        autoTileSide_ = !autoTileSide_;
        place(window, slot, std::nullopt);
    }
}

void AppModel::place(const LiveWindow& window, TileSlot slot, std::optional<int> display) {
    // Without a display number a window is tiled on the screen it is on.
    auto screen = display ? client_.screenAt(display) : client_.screenContaining(window.frame);
    if (!screen) screen = client_.screenContaining(window.frame);
    if (!screen) return;
    moveWindow(window, frameForTile(slot, client_.usableArea(*screen), config_.general.tileGap));
}

std::optional<std::string> AppModel::url(std::string_view bundleIdentifier) {
    if (auto installed = ports_.workspace.urlForApplication(bundleIdentifier)) return installed;
    for (const auto& app : config_.apps) {
        if (app.spec.bundleIdentifier != bundleIdentifier) continue;
        // Only the first record counts. Its name comes from a hand-edited file, so the
        // folder comes from the one shared name rule, and a path that would leave the
        // web-app folder is never offered.
        const std::string root = QuillbayPaths::appsDirectory(folders());
        std::string path;
        try {
            path = BundleFolder::bundlePath(root, app.spec.name);
        } catch (const QuillbayError&) {
            return std::nullopt;
        }
        if (!BundleFolder::isDirectlyInside(root, path)) return std::nullopt;
        std::error_code error;
        if (!std::filesystem::exists(path, error)) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

bool AppModel::openBundle(const std::string& bundleIdentifier) {
    const auto problem = startProblem(bundleIdentifier);
    if (problem) setBanner(*problem);
    return !problem;
}

std::optional<std::string> AppModel::startProblem(const std::string& bundleIdentifier) {
    const auto path = url(bundleIdentifier);
    if (!path) return "Quillbay could not find " + bundleIdentifier + ".";
    if (!ports_.workspace.openApplication(*path, true)) {
        const auto name = AppIds::entryName(bundleIdentifier, *ports_.apps.installed());
        return "Quillbay could not start " + name.value_or(bundleIdentifier) + ".";
    }
    return std::nullopt;
}

bool AppModel::owns(std::string_view appId, const LiveWindow& window) const {
    return AppIds::owns(appId, window.bundleIdentifier, window.identity, *ports_.apps.installed());
}

}  // namespace qb
