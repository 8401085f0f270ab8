// Keeping the installation healthy: missing web-app bundles re-created, every installed web
// app given the web-host program shipped with this build (a running web app keeps its program
// until it quits), the autostart entry in step with the setting, and the updater.
#include "app/AppModel.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "app/LoginItem.h"
#include "core/base/QuillbayError.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandRouter.h"
#include "core/paths/QuillbayPaths.h"
#include "core/skill/BundledResources.h"
#include "core/web/BundleFolder.h"
#include "core/web/HostRefresh.h"
#include "core/web/WebBundleWriter.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

bool isRunning(port::WorkspacePort& workspace, const std::string& bundleIdentifier) {
    for (const auto& app : workspace.runningApplications()) {
        if (!app.terminated && app.bundleIdentifier == bundleIdentifier) return true;
    }
    return false;
}

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

void AppModel::reconcileMissingApps() {
    const RPCResponse reply = handleRPC({"apply"});
    // A web app that could not be re-created stays in the banner until the next action.
    if (reply.exitCode != 0) setBanner(reply.message);
}

// What the start-up upkeep has still to do: the configured web apps whose bundles it has still
// to look at, then the installed bundles whose host program it has still to check. The file
// work runs on a worker, a few bundles at a time; what it found is weighed on the main thread.
struct AppModel::Upkeep {
    std::vector<std::string> slugs;  // configured web apps, looked up afresh at their turn
    std::size_t nextSlug = 0;
    std::optional<std::string> refused;  // the first desktop entry in the way
    bool hostsListed = false;
    std::optional<std::string> host, want;  // the shipped program and its digest
    // Bundle paths with the identifier their configuration gives (none: found in the folder).
    std::vector<std::pair<std::string, std::optional<std::string>>> bundles;
    std::size_t nextBundle = 0;
};

namespace {

// One installed bundle as a worker found it: its identifier and its program's digest.
struct HostLook {
    std::string path, identifier;
    std::optional<std::string> have;
};

}  // namespace

void AppModel::startUpkeep() {
    if (upkeep_) return;
    upkeep_ = std::make_shared<Upkeep>();
    for (const auto& app : config_.apps) upkeep_->slugs.push_back(app.slug);
    nextUpkeepTurn();
}

void AppModel::nextUpkeepTurn() {
    ports_.mainLoop.post([self = std::weak_ptr<AppModel*>(self_)] {
        if (auto alive = self.lock()) (*alive)->upkeepTurn();
    });
}

void AppModel::upkeepTurn() {
    const std::shared_ptr<Upkeep> upkeep = upkeep_;
    if (!upkeep) return;
    if (upkeep->nextSlug < upkeep->slugs.size()) return reconcileTurn(*upkeep);
    if (!upkeep->hostsListed) return listHosts(upkeep);
    if (upkeep->want && upkeep->nextBundle < upkeep->bundles.size()) return hostTurn(*upkeep);
    if (pendingHostRefreshes_.empty()) {
        stopWatchingHostQuits();
    } else {
        watchHostQuits();
    }
    upkeep_.reset();
    changed();
}

void AppModel::reconcileTurn(Upkeep& upkeep) {
    // "apply" of a few web apps: those removed meanwhile are passed over, the others get the
    // bundle they lack, written on a worker.
    QuillbayConfig some;
    const std::size_t end = std::min(upkeep.slugs.size(), upkeep.nextSlug + upkeepBundlesPerTurn);
    for (; upkeep.nextSlug < end; ++upkeep.nextSlug) {
        const auto app = std::find_if(config_.apps.begin(), config_.apps.end(), [&](const WebAppRecord& record) {
            return record.slug == upkeep.slugs[upkeep.nextSlug];
        });
        if (app != config_.apps.end()) some.apps.push_back(*app);
    }
    auto work = [self = std::weak_ptr<AppModel*>(self_), &mainLoop = ports_.mainLoop, some = std::move(some),
                 folders = folders(), host = options_.hostBinary] {
        std::optional<QuillbayError> failure;
        try {
            const CommandContext context(std::chrono::system_clock::now(), false, folders, host, std::string(), {},
                                         nullptr, [](const std::string&) { return false; });
            CommandRouter::reconcile(some, context);
        } catch (const QuillbayError& error) {
            failure = error;
        } catch (const std::exception& error) {
            failure = QuillbayError::failed(error.what());
        }
        mainLoop.post([self, failure = std::move(failure)] {
            auto alive = self.lock();
            if (!alive || !(*alive)->upkeep_) return;
            AppModel& model = **alive;
            Upkeep& upkeep = *model.upkeep_;
            if (failure && failure->code != "config") {
                // As "apply": the first other failure ends the re-creation and stays in the banner.
                model.setBanner(failure->message);
                upkeep.nextSlug = upkeep.slugs.size();
            } else if (failure && !upkeep.refused) {
                upkeep.refused = failure->message;
            }
            if (upkeep.nextSlug == upkeep.slugs.size() && upkeep.refused) model.setBanner(*upkeep.refused);
            model.upkeepTurn();
        });
    };
    ports_.workers.post(std::move(work));
}

void AppModel::listHosts(const std::shared_ptr<Upkeep>& upkeep) {
    upkeep->hostsListed = true;
    upkeep->host = AppLocations::hostBinary(programPath_);
    if (!upkeep->host) return upkeepTurn();
    // The shipped program's digest is taken on a worker: the program is large (hundreds of
    // megabytes in a sanitizer build), and the socket answers meanwhile.
    ports_.workers.post([self = std::weak_ptr<AppModel*>(self_), &mainLoop = ports_.mainLoop,
                         weakUpkeep = std::weak_ptr<Upkeep>(upkeep), host = *upkeep->host] {
        std::optional<std::string> want = WebBundleWriter::digest(host);
        mainLoop.post([self, weakUpkeep, want = std::move(want)]() mutable {
            auto alive = self.lock();
            const std::shared_ptr<Upkeep> upkeep = weakUpkeep.lock();
            if (!alive || !upkeep || (*alive)->upkeep_ != upkeep) return;
            upkeep->want = std::move(want);
            if (upkeep->want) (*alive)->listBundles(*upkeep);
            (*alive)->upkeepTurn();
        });
    });
}

void AppModel::listBundles(Upkeep& upkeep) {
    // The installed bundles to check, by the rule of installedWebHosts().
    const std::string folder = QuillbayPaths::appsDirectory(folders());
    std::map<std::string, std::optional<std::string>> bundles;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(".app")) bundles[folder + "/" + name];
    }
    for (const auto& app : config_.apps) {
        try {
            bundles[BundleFolder::bundlePath(folder, app.spec.name)] = app.spec.bundleIdentifier;
        } catch (const std::exception&) {
            // a hand-edited name that names no folder inside the web-app folder
        }
    }
    upkeep.bundles.assign(bundles.begin(), bundles.end());
}

void AppModel::hostTurn(Upkeep& upkeep) {
    const std::size_t end = std::min(upkeep.bundles.size(), upkeep.nextBundle + upkeepBundlesPerTurn);
    std::vector<std::pair<std::string, std::optional<std::string>>> some(upkeep.bundles.begin() + upkeep.nextBundle,
                                                                         upkeep.bundles.begin() + end);
    upkeep.nextBundle = end;
    auto look = [self = std::weak_ptr<AppModel*>(self_), &mainLoop = ports_.mainLoop, &workers = ports_.workers,
                 some = std::move(some), host = *upkeep.host, want = *upkeep.want, folders = folders()] {
        std::vector<HostLook> found;
        for (const auto& [path, configured] : some) {
            const std::string executable = webHostExecutable(path);
            if (!exists(executable)) continue;
            std::string identifier = WebBundleWriter::bundleIdentifier(path).value_or(configured.value_or(""));
            if (!identifier.empty()) found.push_back({path, std::move(identifier), WebBundleWriter::digest(executable)});
        }
        mainLoop.post([self, &workers, &mainLoop, found = std::move(found), host, want, folders] {
            auto alive = self.lock();
            if (!alive || !(*alive)->upkeep_) return;
            AppModel& model = **alive;
            // Whether a web app runs is asked here, on the main thread, as the quit watch does.
            std::vector<InstalledWebHost> stale;
            for (const HostLook& bundle : found) {
                switch (hostRefresh(bundle.have, want, isRunning(model.ports_.workspace, bundle.identifier))) {
                    case HostRefresh::current: model.pendingHostRefreshes_.erase(bundle.identifier); break;
                    case HostRefresh::waitUntilQuit:
                        model.pendingHostRefreshes_[bundle.identifier] = bundle.path;
                        break;
                    case HostRefresh::refresh: stale.push_back({bundle.path, bundle.identifier}); break;
                }
            }
            if (stale.empty()) return model.upkeepTurn();
            // The new program is written beside the old one and renamed over it, so a web app
            // started meanwhile runs either whole.
            workers.post([self, &mainLoop, stale = std::move(stale), host, folders] {
                for (const InstalledWebHost& bundle : stale) {
                    try {
                        WebBundleWriter::refreshHost(bundle.bundlePath, host, bundle.bundleIdentifier, folders);
                    } catch (const std::exception&) {
                        // The digests still differ, so the next launch tries again.
                    }
                }
                mainLoop.post([self, stale] {
                    auto alive = self.lock();
                    if (!alive) return;
                    for (const InstalledWebHost& bundle : stale) (*alive)->pendingHostRefreshes_.erase(bundle.bundleIdentifier);
                    (*alive)->upkeepTurn();
                });
            });
        });
    };
    ports_.workers.post(std::move(look));
}

void AppModel::refreshStaleWebHosts() {
    const auto host = AppLocations::hostBinary(programPath_);
    if (!host) return;
    const auto want = WebBundleWriter::digest(*host);
    if (!want) return;

    for (const auto& installed : installedWebHosts()) {
        const auto have = WebBundleWriter::digest(webHostExecutable(installed.bundlePath));
        switch (hostRefresh(have, *want, isRunning(ports_.workspace, installed.bundleIdentifier))) {
            case HostRefresh::current: pendingHostRefreshes_.erase(installed.bundleIdentifier); break;
            case HostRefresh::waitUntilQuit:
                pendingHostRefreshes_[installed.bundleIdentifier] = installed.bundlePath;
                break;
            case HostRefresh::refresh: replaceWebHost(installed, *host); break;
        }
    }
    if (pendingHostRefreshes_.empty()) {
        stopWatchingHostQuits();
    } else {
        watchHostQuits();
    }
}

std::vector<AppModel::InstalledWebHost> AppModel::installedWebHosts() {
    const std::string folder = QuillbayPaths::appsDirectory(folders());
    std::map<std::string, std::string> found;  // bundle path -> identifier

    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(".app")) continue;
        const std::string path = folder + "/" + name;
        if (!exists(webHostExecutable(path))) continue;
        if (auto identifier = WebBundleWriter::bundleIdentifier(path)) found[path] = *identifier;
    }

    for (const auto& app : config_.apps) {
        std::string path;
        try {
            path = BundleFolder::bundlePath(folder, app.spec.name);
        } catch (const std::exception&) {
            continue;  // a hand-edited name that names no folder inside the web-app folder
        }
        if (found.contains(path) || !exists(webHostExecutable(path))) continue;
        std::string identifier = WebBundleWriter::bundleIdentifier(path).value_or(app.spec.bundleIdentifier);
        if (!identifier.empty()) found[path] = std::move(identifier);
    }

    std::vector<InstalledWebHost> hosts;
    for (auto& [path, identifier] : found) hosts.push_back({path, identifier});
    return hosts;
}

void AppModel::replaceWebHost(const InstalledWebHost& host, const std::string& hostBinary) {
    if (isRunning(ports_.workspace, host.bundleIdentifier)) {
        pendingHostRefreshes_[host.bundleIdentifier] = host.bundlePath;
        watchHostQuits();
        return;
    }
    try {
        WebBundleWriter::refreshHost(host.bundlePath, hostBinary, host.bundleIdentifier, folders());
    } catch (const std::exception&) {
        // The digests still differ, so the next launch tries again.
    }
    pendingHostRefreshes_.erase(host.bundleIdentifier);
}

void AppModel::watchHostQuits() {
    if (hostQuitTimer_) return;
    noteRunningApps();
    hostQuitTimer_.reset(ports_.mainLoop.schedule(hostQuitPollSeconds, true, [self = std::weak_ptr<AppModel*>(self_)] {
        auto alive = self.lock();
        if (!alive) return;
        AppModel& model = **alive;
        // Every application that went away since the last look is one termination notice.
        auto before = std::move(model.runningAtLastPoll_);
        model.noteRunningApps();
        for (const auto& [pid, identifier] : before) {
            if (model.runningAtLastPoll_.contains(pid)) continue;
            model.refreshHostAfterQuit(identifier.empty() ? std::nullopt : std::optional(identifier));
            if (!model.hostQuitTimer_) return;  // the last refresh stopped the watch
        }
    }));
}

void AppModel::stopWatchingHostQuits() {
    hostQuitTimer_.reset();
    runningAtLastPoll_.clear();
}

void AppModel::noteRunningApps() {
    runningAtLastPoll_.clear();
    for (const auto& app : ports_.workspace.runningApplications()) {
        if (!app.terminated) runningAtLastPoll_[app.pid] = app.bundleIdentifier;
    }
}

void AppModel::refreshHostAfterQuit(const std::optional<std::string>& bundleIdentifier) {
    if (!bundleIdentifier) return;
    const auto pending = pendingHostRefreshes_.find(*bundleIdentifier);
    if (pending == pendingHostRefreshes_.end()) return;
    if (isRunning(ports_.workspace, *bundleIdentifier)) return;  // another copy still runs

    const auto host = AppLocations::hostBinary(programPath_);
    if (!host) return;
    const auto want = WebBundleWriter::digest(*host);
    if (!want) return;

    const InstalledWebHost installed{pending->second, *bundleIdentifier};
    const auto have = WebBundleWriter::digest(webHostExecutable(installed.bundlePath));
    if (have != want) {
        replaceWebHost(installed, *host);
    } else {
        pendingHostRefreshes_.erase(*bundleIdentifier);
    }
    if (pendingHostRefreshes_.empty()) stopWatchingHostQuits();
}

void AppModel::syncLoginItem() {
    // While config.toml does not read, the defaults in memory say nothing about the user's wish.
    if (diskUnreadable_) return;
    const bool wanted = config_.general.launchAtLogin;
    if (LoginItem::isEnabled(folders(), programPath_) == wanted) return;
    try {
        LoginItem::setEnabled(wanted, folders(), programPath_);
    } catch (const std::exception&) {
        setBanner("Quillbay could not change launch at login.");
    }
}

UpdateChecker* AppModel::prepareUpdater() {
    if (options_.setupProbe) return nullptr;
    if (!updater_) {
        updater_ = std::make_unique<UpdateChecker>(
            ports_, updateFeed_, folders(), std::string(QuillbayVersion::current),
            [self = std::weak_ptr<AppModel*>(self_)](const UpdateChecker::Report& report, bool userInitiated) {
                auto alive = self.lock();
                if (!alive) return;
                // The user chose the menu row or the button and is waiting for the answer: the
                // menu is closed by then, so the answer comes as a notice at once.
                if (userInitiated) (*alive)->ports_.notices.post(std::string(updateNoticeTitle), report.message);
                // A build without a feed is no failure: the answer is plain information.
                if (report.outcome == UpdateChecker::Outcome::available ||
                    report.outcome == UpdateChecker::Outcome::upToDate ||
                    report.outcome == UpdateChecker::Outcome::noFeed) {
                    (*alive)->showSuccess(report.message);
                } else {
                    (*alive)->setBanner(report.message);
                }
            });
        updater_->setAutomaticallyChecks(config_.general.checkForUpdates);
    }
    return updater_.get();
}

void AppModel::startUpdater() {
    UpdateChecker* updater = prepareUpdater();
    if (!updater) return;
    updater->setAutomaticallyChecks(config_.general.checkForUpdates);
    updater->start();
}

}  // namespace qb
