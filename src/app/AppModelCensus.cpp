// The window census (the only way to notice new windows), auto-placement of new windows, and
// the launch operations: where an app lives and opening it.
#include "app/AppModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/AgentLauncher.h"
#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"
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

void AppModel::followAccess() {
    const bool trusted = ports_.accessibility.isProcessTrusted();
    if (trusted != accessibilityOn_) {
        accessibilityOn_ = trusted;
        changed();
    }
    rememberAccessibilityGrant();
    noteInputMonitoring();
}

void AppModel::censusTick() {
    if (seededCensus_ || entriesRead_) {
        census();
    } else {
        followAccess();
    }
    // After the census: a window that came counts, even from a program that has since ended.
    if (!windowWaits_.empty()) launchesFailed();
}

void AppModel::census() {
    followAccess();
    if (!accessibilityOn_) return;

    // A desktop at rest: no window opened, closed or changed since the last listing, which
    // asks no question of the window system either (the changes arrive as events).
    const auto generation = ports_.accessibility.receivedGeneration();
    if (seededCensus_ && generation && generation == censusGeneration_) return;
    censusGeneration_ = generation;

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
    // New windows placed here belong to no command under way (a tile's own window is kept
    // apart, snapPlaced_).
    std::vector<AskedMove>* const outer = std::exchange(recording_, nullptr);
    for (const LiveWindow* window : fresh) placeNew(*window);
    recording_ = outer;
    windowsShown(fresh);
}

void AppModel::awaitWindow(const std::string& app, double seconds, WindowTold told) {
    // Without window access no census lists windows: nothing to wait for.
    if (!accessibilityOn_) {
        told(std::nullopt);
        return;
    }
    const std::uint64_t id = nextWait_++;
    auto deadline = ports_.mainLoop.postAfter(seconds, [this, id, alive = std::weak_ptr<AppModel*>(self_)] {
        if (alive.lock()) launchesFailed(id);
    });
    windowWaits_.push_back({id, app, seconds, std::move(told), std::move(deadline)});
}

void AppModel::windowsShown(const std::vector<const LiveWindow*>& fresh) {
    if (windowWaits_.empty()) return;
    std::vector<WindowWait> answered;
    std::erase_if(windowWaits_, [&](WindowWait& wait) {
        const bool shown = std::any_of(fresh.begin(), fresh.end(), [&](const LiveWindow* window) {
            return owns(wait.app, *window) || launchedBy(wait.app, *window);
        });
        if (shown) answered.push_back(std::move(wait));
        return shown;
    });
    for (WindowWait& wait : answered) {
        wait.deadline->cancel();
        launches_.erase(wait.app);
    }
    for (WindowWait& wait : answered) wait.told(std::nullopt);
}

void AppModel::launchesFailed(std::optional<std::uint64_t> deadlineOf) {
    std::vector<std::pair<WindowWait, std::string>> failed;
    std::erase_if(windowWaits_, [&](WindowWait& wait) {
        const auto end = launchEnded(wait.app);
        const bool endedBadly = end && (end->signalled || end->code != 0);
        if (!endedBadly && wait.id != deadlineOf) return false;
        std::string why = endedBadly ? endedBeforeWindow(wait.app, *end) : showedNoWindow(wait.app, wait.seconds);
        failed.emplace_back(std::move(wait), std::move(why));
        return true;
    });
    for (auto& [wait, why] : failed) {
        wait.deadline->cancel();
        // A window that comes later is not placed either: the command already said it failed.
        if (std::none_of(windowWaits_.begin(), windowWaits_.end(), [&](const WindowWait& w) { return w.app == wait.app; })) {
            pendingSnap_.erase(wait.app);
            launches_.erase(wait.app);
        }
    }
    for (auto& [wait, why] : failed) wait.told(std::move(why));
}

std::optional<port::ProgramPort::ProcessEnd> AppModel::launchEnded(std::string_view app) {
    const auto launched = launches_.find(app);
    if (launched == launches_.end() || launched->second.pid <= 0) return std::nullopt;
    return ports_.programs.ended(launched->second.pid);
}

bool AppModel::launchedBy(std::string_view app, const LiveWindow& window) const {
    const auto launched = launches_.find(app);
    if (launched == launches_.end()) return false;
    const Launch& launch = launched->second;
    if (launch.pid > 0 && launch.pid == window.pid) return true;
    // Only the new windows of a census are asked, so a launch costs no reads while nothing opens.
    return !launch.startupId.empty() && ports_.accessibility.startupId(window.element) == launch.startupId;
}

void AppModel::placeNew(const LiveWindow& window) {
    for (auto pending = pendingSnap_.begin(); pending != pendingSnap_.end(); ++pending) {
        if (!owns(pending->first, window) && !launchedBy(pending->first, window)) continue;
        const PendingSnap snap = pending->second;
        // The tile that started the app answers once this move has landed.
        std::vector<AskedMove>& placed = snapPlaced_[pending->first];
        pendingSnap_.erase(pending);
        placed.clear();
        recording_ = &placed;
        place(window, snap.slot, snap.display);
        recording_ = nullptr;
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
    // The windows open before the launch are taken stock of first, so that the app's new
    // window counts as new.
    if (!seededCensus_ && !options_.setupProbe) census();
    const auto path = url(bundleIdentifier);
    if (!path) return "Quillbay could not find " + bundleIdentifier + ".";
    const auto installed = ports_.apps.installed();
    const auto cannotStart = [&] {
        const auto name = AppIds::entryName(bundleIdentifier, *installed);
        return "Quillbay could not start " + name.value_or(bundleIdentifier) + ".";
    };
    Launch launch;
    const InstalledApp* entry = AppIds::entryOf(bundleIdentifier, *installed);
    if (entry && entry->terminal && entry->path == *path) {
        // It opens no window of its own: it runs in the terminal the agent command uses. Many
        // terminals hand the window to a server process of theirs, so the process started here
        // may never show it; they put the startup id it was told on the window instead.
        auto command = AgentLauncher::terminalCommand(config_.general.terminalBundleIdentifier, ports_.programs);
        if (!command) return "Quillbay could not find a terminal app.";
        auto arguments = DesktopEntryFile::launchArguments(*entry);
        if (!arguments || arguments->empty()) return cannotStart();
        command->insert(command->end(), arguments->begin(), arguments->end());
        auto started = ports_.programs.spawnWithStartupId(*command);
        if (!started) return cannotStart();
        launch = {started->pid, std::move(started->startupId)};
    } else {
        const auto pid = ports_.workspace.openApplication(*path, true);
        if (!pid) return cannotStart();
        launch.pid = *pid;
    }
    launches_[bundleIdentifier] = std::move(launch);
    return std::nullopt;
}

std::string AppModel::showedNoWindow(const std::string& bundleIdentifier, double seconds) const {
    const auto name = AppIds::entryName(bundleIdentifier, *ports_.apps.installed()).value_or(bundleIdentifier);
    const auto whole = static_cast<long long>(std::floor(seconds));
    std::string within = whole == 1 ? "1 second" : std::to_string(whole) + " seconds";
    return "Quillbay started " + name + ", but it showed no window within " + within + ".";
}

std::optional<std::string> AppModel::runningName(const std::string& bundleIdentifier) {
    const auto installed = ports_.apps.installed();
    for (const auto& app : ports_.workspace.runningApplications()) {
        if (app.terminated || !AppIds::owns(bundleIdentifier, app.bundleIdentifier, app.identity, *installed)) continue;
        if (auto name = AppIds::entryName(bundleIdentifier, *installed)) return name;
        return app.name.empty() ? bundleIdentifier : app.name;
    }
    return std::nullopt;
}

std::string AppModel::endedBeforeWindow(const std::string& bundleIdentifier,
                                        const port::ProgramPort::ProcessEnd& end) const {
    const auto name = AppIds::entryName(bundleIdentifier, *ports_.apps.installed()).value_or(bundleIdentifier);
    const std::string how = (end.signalled ? "signal " : "status ") + std::to_string(end.code);
    return "Quillbay started " + name + ", but it ended (" + how + ") before it showed a window.";
}

bool AppModel::owns(std::string_view appId, const LiveWindow& window) const {
    return AppIds::owns(appId, window.bundleIdentifier, window.identity, *ports_.apps.installed());
}

}  // namespace qb
