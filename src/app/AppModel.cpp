// The controller's state, start-up, observation, banner rule and configuration changes.
#include "app/AppModel.h"

#include <algorithm>
#include <utility>

#include "app/ConfigWriteQueue.h"
#include "app/LiveApps.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/QuillbayPaths.h"
#include "ipc/SocketServer.h"

namespace qb {

AppModel::AppModel(const port::Ports& ports, QuillbayConfig config, Options options)
    : ports_(ports),
      options_(std::move(options)),
      config_(std::move(config)),
      rules_(std::make_unique<RuleMatcher>(config_)),
      client_(ports),
      animator_(ports),
      hotkeys_(ports),
      overlay_(ports, [this] { return hotkeys_.tap().running(); }),
      self_(std::make_shared<AppModel*>(this)) {
    writes_ = std::make_unique<ConfigWriteQueue>(ports_.mainLoop, ports_.workers, ports_.clock, configPath());
    file_ = ConfigFile::makeDefault();
    hookActions();
    if (options_.setupProbe) return;
    startEngine();
}

AppModel::AppModel(const port::Ports& ports, Options options)
    : ports_(ports),
      options_(std::move(options)),
      rules_(std::make_unique<RuleMatcher>(config_)),
      client_(ports),
      animator_(ports),
      hotkeys_(ports),
      overlay_(ports, [this] { return hotkeys_.tap().running(); }),
      self_(std::make_shared<AppModel*>(this)) {
    writes_ = std::make_unique<ConfigWriteQueue>(ports_.mainLoop, ports_.workers, ports_.clock, configPath());
    // Writers killed mid-write (this app among them, before this start) left their temporary
    // files beside the files they wrote; whatever no writer holds any more goes.
    AtomicFile::sweep(configPath());
    AtomicFile::sweep(QuillbayPaths::updateStampFile(folders()));
    loadDocument();
    config_ = file_.decode();
    rules_ = std::make_unique<RuleMatcher>(config_);
    hookActions();
    refreshSkills();
    if (options_.setupProbe) return;
    startEngine();
    if (options_.controlSocket) startSocket();
    watchConfig();
}

void AppModel::hookActions() {
    hotkeys_.setOnAction([self = std::weak_ptr<AppModel*>(self_)](const TapAction& action) {
        if (auto alive = self.lock()) (*alive)->perform(action);
    });
    // Commands run on the main thread, where the windows may be listed.
    liveApps_ = std::make_unique<LiveApps>(ports_.apps, [this] {
        std::vector<WindowIdentity> windows;
        for (const auto& window : client_.windows()) windows.push_back(window.identity);
        for (const auto& app : ports_.workspace.runningApplications()) {
            if (!app.terminated) windows.push_back(app.identity);
        }
        return windows;
    });
}

void AppModel::startEngine() {
    // The centre's apply installs the hot-key handler and starts the tap first.
    rebind();
    inputMonitoringOn_ = hotkeys_.tap().running();
    censusTimer_ = ports_.mainLoop.schedule(censusInterval, true, [self = std::weak_ptr<AppModel*>(self_)] {
        if (auto alive = self.lock()) (*alive)->censusTick();
    });
    // The first census takes stock of the windows already open, so a window that opens after
    // it counts as new and its rule places it. Its listing names each window's app from the
    // installed entries, which are read on a worker first, so the app answers meanwhile; a
    // launch before then takes stock itself (startProblem).
    ports_.workers.post([self = std::weak_ptr<AppModel*>(self_), &apps = ports_.apps, &mainLoop = ports_.mainLoop] {
        (void)apps.installed();
        mainLoop.post([self] {
            if (auto alive = self.lock()) {
                (*alive)->entriesRead_ = true;
                if (!(*alive)->seededCensus_) (*alive)->census();
            }
        });
    });
}

AppModel::~AppModel() {
    // Requests that come from now on are not handed to the main thread; the server then
    // closes every connection, whatever the requests still waiting would have answered.
    closing_->store(true);
    self_.reset();
    server_.reset();
    writes_.reset();
    watch_.reset();
    linkWatch_.reset();
    if (censusTimer_) censusTimer_->invalidate();
}

AppModel::ListenerId AppModel::subscribe(Listener listener) {
    const ListenerId id = nextListener_++;
    listeners_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void AppModel::unsubscribe(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void AppModel::changed() {
    // A copy, so listeners may (un)subscribe while we iterate; one removed meanwhile is skipped.
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot) {
        const bool live = std::any_of(listeners_.begin(), listeners_.end(),
                                      [id = id](const auto& entry) { return entry.first == id; });
        if (live) (*listener)();
    }
}

void AppModel::setConfig(QuillbayConfig config) {
    config_ = std::move(config);
    rules_ = std::make_unique<RuleMatcher>(config_);
    changed();
    rebind();
}

void AppModel::setBanner(std::string text) { setBannerFrom(keyWindowId(), std::move(text)); }

void AppModel::setBanner(std::string text, std::function<bool()> holds) {
    setBannerFrom({}, std::move(text));
    bannerHolds_ = std::move(holds);
    bannerStanding_ = !banner_.empty();
}

void AppModel::setBannerFrom(std::string_view windowId, std::string text) {
    banner_ = std::move(text);
    noteBannerOrigin(banner_.empty() ? std::string() : std::string(windowId));
    bannerHolds_ = nullptr;
    bannerStanding_ = false;
    bannerFromChord_ = false;
    bannerWrittenAt_ = ++bannerWrites_;
    if (!holdBannerTone_) bannerIsSuccess_ = false;
    changed();
}

bool AppModel::bannerShownIn(std::string_view windowId) const {
    if (!bannerOrigin_.empty()) return bannerOrigin_ == windowId;
    if (banner_.empty() || bannerStanding_) return true;
    const auto opened = panelOpenedAt_.find(windowId);
    return opened == panelOpenedAt_.end() || bannerWrittenAt_ > opened->second;
}

bool AppModel::bannerShownInSettingsTab(SettingsTab tab) const {
    if (!bannerShownIn(settingsWindow)) return false;
    return !bannerTab_ || *bannerTab_ == tab;
}

void AppModel::noteBannerOrigin(std::string windowId) {
    // What one tab's control said is about that tab.
    bannerTab_ = windowId == settingsWindow ? std::optional(settingsTab_) : std::nullopt;
    bannerOrigin_ = std::move(windowId);
}

void AppModel::chordFailed(std::string text, std::function<bool()> holds, std::string notice) {
    setBannerFrom({}, std::move(text));
    bannerHolds_ = std::move(holds);
    bannerFromChord_ = !banner_.empty();
    overlay_.showNotice(notice.empty() ? banner_ : notice, std::nullopt);
}

void AppModel::dropChordResult() {
    if (bannerFromChord_) setBannerFrom({}, "");
}

void AppModel::refreshBanner() {
    if (!bannerHolds_ || bannerHolds_()) return;
    setBannerFrom({}, "");
}

std::string AppModel::keyWindowId() const {
    const std::optional<port::PanelHandle> key = ports_.panels.keyPanel();
    if (!key) return {};
    for (const auto& [windowId, handle] : panels_) {
        if (handle == *key) return windowId;
    }
    return {};
}

void AppModel::showSuccess(std::string text) {
    banner_ = std::move(text);
    noteBannerOrigin(banner_.empty() ? std::string() : keyWindowId());
    bannerHolds_ = nullptr;
    bannerStanding_ = false;
    bannerWrittenAt_ = ++bannerWrites_;
    bannerIsSuccess_ = true;
    changed();
}

void AppModel::setSettingsTab(SettingsTab tab) {
    if (settingsTab_ == tab) return;
    settingsTab_ = tab;
    changed();
}

void AppModel::setRegrantingAccessibility(bool on) {
    if (regrantingAccessibility_ == on) return;
    regrantingAccessibility_ = on;
    changed();
}

}  // namespace qb
