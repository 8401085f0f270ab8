// The app controller: owns the configuration in force, the published state the views observe
// and the tiling engine's bookkeeping, and turns every hot key, tap key and window command into
// window moves through the engine. Main thread only, unless a method says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/QuillbayVersion.h"
#include "core/config/QuillbayConfig.h"
#include "core/query/RuleMatcher.h"
#include "core/tile/Direction.h"
#include "core/tile/TileSlot.h"
#include "engine/AccessibilityClient.h"
#include "engine/FrameAnimator.h"
#include "engine/HotkeyCenter.h"
#include "engine/LiveWindow.h"
#include "engine/TapAction.h"
#include "engine/TileOverlay.h"
#include "platform/ports/Ports.h"
#include "platform/ports/Task.h"

namespace qb {

class AppModel {
public:
    // Seconds between two window censuses.
    static constexpr double censusInterval = 1.2;
    // Windows whose x (and y, where compared) differ by less than this are the same column.
    static constexpr double sameSpot = 8;

    struct Options {
        std::string home;  // the user's home folder; every path the controller builds starts here
        // Setup-screen probe mode: no hot key, tap, chord or census timer is set up.
        bool setupProbe = false;
        // The running build, written to the accessibility grant file.
        std::string launchedBuild = std::string(QuillbayVersion::current);
    };

    // Where the next new window of a launching app goes: a slot on a display (1-based; none
    // for the main screen).
    struct PendingSnap {
        TileSlot slot = TileSlot::fill;
        std::optional<int> display;
        friend bool operator==(const PendingSnap&, const PendingSnap&) = default;
    };

    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    // Creates the animator, the overlay and the hot-key centre on `ports`, points the centre's
    // actions at perform(); unless in probe mode, installs the hot-key handler, starts the key
    // tap, rebinds and schedules the census timer. The ports must outlive the controller.
    AppModel(const port::Ports& ports, QuillbayConfig config, Options options);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // --- Observation. Listeners run on the main thread after any published value changed
    // (config, arrangeLayer, banner, bannerIsSuccess, accessibilityOn, inputMonitoringOn).
    // A listener may subscribe or unsubscribe others, or itself, while it runs.
    ListenerId subscribe(Listener listener);
    void unsubscribe(ListenerId id);

    // --- Published state (read-only for views).
    const QuillbayConfig& config() const { return config_; }
    bool arrangeLayer() const { return arrangeLayer_; }
    const std::string& banner() const { return banner_; }
    bool bannerIsSuccess() const { return bannerIsSuccess_; }
    bool accessibilityOn() const { return accessibilityOn_; }
    bool inputMonitoringOn() const { return inputMonitoringOn_; }

    // --- Plain state.
    const std::string& home() const { return options_.home; }
    const std::string& launchedBuild() const { return options_.launchedBuild; }
    bool holdBannerTone() const { return holdBannerTone_; }
    const std::set<std::string>& seenWindows() const { return seenWindows_; }
    bool seededCensus() const { return seededCensus_; }
    bool autoTileSide() const { return autoTileSide_; }
    std::uint64_t layoutCursor() const { return layoutCursor_; }
    const std::map<std::string, PendingSnap>& pendingSnap() const { return pendingSnap_; }
    FrameAnimator& animator() { return animator_; }
    TileOverlay& overlay() { return overlay_; }
    HotkeyCenter& hotkeyCenter() { return hotkeys_; }

    // Replaces the configuration in force and rebinds the chords.
    void setConfig(QuillbayConfig config);

    // The banner rule: sets the banner; the tone becomes "not success" unless holdBannerTone.
    void setBanner(std::string text);
    // Only a success writer sets this around its banner write.
    void setHoldBannerTone(bool hold) { holdBannerTone_ = hold; }

    // --- Dispatch.
    // Entry point of every hot key and tap key: the arrange-layer token while the layer is
    // open and tile(exit) close the layer; other tokens and tile actions run their action.
    void perform(const TapAction& action);
    // Opens or closes the arrange layer (with its panel), then rebinds.
    void toggleArrangeLayer();
    // Shows or refreshes the arrange-layer panel with the current settings.
    void showTileOverlay();
    // Registers the chords of the configuration for the current layer state and leader key;
    // refreshes the panel while the layer is open. Never fails.
    void rebind();

    // --- Actions of the arrange layer and app hot keys. None reports an error; a missing
    // window, screen, slot, layout or neighbour does nothing.
    void focusNeighbor(Direction direction);
    void moveFocused(Direction direction);
    void fillFocused();
    void applyLayoutNumber(int number);
    // +1 next display, -1 previous; with one display shows the "Only one display connected"
    // notice instead.
    void moveFocusedDisplay(int step);
    // Applies the next saved layout; the banner tells "No saved layouts." or the layout's error.
    void cycleLayouts();
    // Launches, focuses, cycles or hides the app with this bundle identifier.
    void focusBundle(const std::string& bundleIdentifier);

    // --- Window commands; callable from any thread (they run on the main thread and wait).
    // Places the app's first listed window at once; else, when the app can be found, launches
    // it and places its next new window. Throws QuillbayError not_found
    // "No app with bundle id <id>." when it can be neither.
    void snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<int> display);
    // Moves the windows of each assignment of the named layout to its slot. Throws
    // QuillbayError not_found "No layout named <name>." when there is none.
    void applyLayout(const std::string& name);

    // --- Census and placement.
    // The timer's body: polls the permissions, then places windows that appeared since the
    // last listing. The first listing with access only records what is open.
    void census();
    // Moves the window to the slot on the display-th screen (1-based), else the main screen.
    void place(const LiveWindow& window, TileSlot slot, std::optional<int> display);
    // The app's location: the installed app's path, else the existing bundle of the first web
    // app with this identifier directly inside the web-app folder; nullopt otherwise.
    std::optional<std::string> url(std::string_view bundleIdentifier);
    // Launches the app at url(); without one sets the banner "Quillbay could not find <id>.".
    void openBundle(const std::string& bundleIdentifier);

    // --- Permissions.
    // Starts the key tap when it is not running; rebinds when it first runs.
    void noteInputMonitoring();
    // Writes the running build to the grant file while access is on and the file names
    // another build; write errors are ignored.
    void rememberAccessibilityGrant();

    // --- Services of the rest of the controller that the dispatch calls.
    void launchAgent();
    void show(const std::string& windowId);
    void openInputMonitoringSettings();

private:
    void performToken(const std::string& token);
    void performTile(const TileAction& action);
    // Clears the layer flag, hides the panel and rebinds, whether or not the layer was open.
    void closeArrangeLayer();
    void placeNew(const LiveWindow& window);
    void snapNow(const std::string& bundleIdentifier, TileSlot slot, std::optional<int> display);
    void applyNow(const std::string& name);
    // Runs `body` on the main thread and waits, passing a QuillbayError back to the caller.
    void onMain(const std::function<void()>& body);

    // The focused window unless it is this program's, else the front listed window.
    std::optional<LiveWindow> targetWindow();
    void raise(const LiveWindow& window);
    void moveWindow(const LiveWindow& window, const Frame& to);
    void changed();

    port::Ports ports_;
    Options options_;
    QuillbayConfig config_;
    std::unique_ptr<RuleMatcher> rules_;  // compiled for config_

    bool arrangeLayer_ = false;
    std::string banner_;
    bool bannerIsSuccess_ = false;
    bool holdBannerTone_ = false;
    bool accessibilityOn_ = false;
    bool inputMonitoringOn_ = false;

    std::set<std::string> seenWindows_;
    bool seededCensus_ = false;
    bool autoTileSide_ = false;
    std::uint64_t layoutCursor_ = 0;
    std::map<std::string, PendingSnap> pendingSnap_;

    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> listeners_;
    ListenerId nextListener_ = 1;

    AccessibilityClient client_;
    FrameAnimator animator_;
    HotkeyCenter hotkeys_;
    TileOverlay overlay_;  // after hotkeys_: it asks the centre's tap whether it runs
    std::shared_ptr<port::TimerHandle> censusTimer_;
    // Callbacks handed out hold this weakly, so none reaches a controller that is gone.
    std::shared_ptr<AppModel*> self_;
};

}  // namespace qb
