// Keeping the installation healthy: missing web-app bundles re-created, every installed web
// app given the web-host program shipped with this build (a running web app keeps its program
// until it quits), the autostart entry in step with the setting, and the updater.
#include "app/AppModel.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/LoginItem.h"
#include "core/paths/QuillbayPaths.h"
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
            [self = std::weak_ptr<AppModel*>(self_)](const UpdateChecker::Report& report, bool) {
                auto alive = self.lock();
                if (!alive) return;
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
