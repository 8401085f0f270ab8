// The app controller: owns the configuration in force, the published state the views observe
// and the tiling engine's bookkeeping, and turns every hot key, tap key and window command into
// window moves through the engine. Main thread only, unless a method says otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AppLocations.h"
#include "app/ScopedTimer.h"
#include "app/SettingsTab.h"
#include "app/SkillRow.h"
#include "app/UpdateChecker.h"
#include "core/paths/UserFolders.h"
#include "core/base/QuillbayVersion.h"
#include "core/cli/QuillbayControlling.h"
#include "core/config/ConfigFile.h"
#include "core/config/ConfigWriteLock.h"
#include "core/config/QuillbayConfig.h"
#include "core/protocol/RPCResponse.h"
#include "core/query/SavedShortcut.h"
#include "core/query/RuleMatcher.h"
#include "core/tile/Direction.h"
#include "core/tile/MinimumFit.h"
#include "core/tile/TileSlot.h"
#include "core/update/ServiceEndpoints.h"
#include "core/web/HostQuitOutcome.h"
#include "engine/AccessibilityClient.h"
#include "engine/FrameAnimator.h"
#include "engine/HotkeyCenter.h"
#include "engine/LiveWindow.h"
#include "engine/TapAction.h"
#include "engine/TileOverlay.h"
#include "platform/ports/Ports.h"
#include "platform/ports/Task.h"

namespace qb {

class ConfigWriteQueue;
class SocketServer;

class AppModel final : public QuillbayControlling {
public:
    // Seconds between two window censuses.
    static constexpr double censusInterval = 1.2;
    // Windows whose x (and y, where compared) differ by less than this are the same column.
    static constexpr double sameSpot = 8;
    // The notice's title, and the log line's start (category "Socket"), when the control socket
    // cannot be served; the notice's text says why.
    static constexpr std::string_view noSocketTitle = "Quillbay runs without its control socket";
    // How long doctor waits for a fresh reading of the desktop's keybinding settings before it
    // answers from the last one (at most half the tool's wait).
    static constexpr double doctorSettingsWait = 1;
    // The title of the notice that answers a check for updates the user asked for.
    static constexpr std::string_view updateNoticeTitle = "Check for Updates";

    struct Options {
        UserFolders folders;  // the user's home and XDG folders; every path the controller builds starts here
        // Setup-screen probe mode: no hot key, tap, chord or census timer is set up.
        bool setupProbe = false;
        // The running build, written to the accessibility grant file.
        std::string launchedBuild = std::string(QuillbayVersion::current);
        // Serve the control socket (normal mode only). Tests that call handleRPC directly
        // leave it off.
        bool controlSocket = true;
        // The socket's path; empty: the standard one of `folders`.
        std::string socketPath = "";
        // The web-host program copied into new web-app bundles; none: bundles without it.
        std::optional<std::string> hostBinary = std::nullopt;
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

    // The app's start-up: loads config.toml of `options.folders` (creating it from the default
    // text when missing; when it cannot be read or parsed it stays untouched, the default runs
    // in memory and the banner says so), refreshes the skills; unless in probe mode, installs
    // the hot-key handler, starts the key tap, rebinds, starts the control socket (when asked),
    // watches config.toml and schedules the census timer. The ports must outlive the controller.
    AppModel(const port::Ports& ports, Options options);
    // The same with `config` in force and no file read: the engine's tests. The document is
    // the default one, and no socket or watch is started.
    AppModel(const port::Ports& ports, QuillbayConfig config, Options options);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // --- Observation. Listeners run on the main thread after any published value changed
    // (config, arrangeLayer, banner, bannerIsSuccess, accessibilityOn, inputMonitoringOn,
    // heldChords).
    // A listener may subscribe or unsubscribe others, or itself, while it runs.
    ListenerId subscribe(Listener listener);
    void unsubscribe(ListenerId id);

    // --- Published state (read-only for views).
    const QuillbayConfig& config() const { return config_; }
    bool arrangeLayer() const { return arrangeLayer_; }
    const std::string& banner() const { return banner_; }
    bool bannerIsSuccess() const { return bannerIsSuccess_; }
    // The window whose action set the banner ("settings", "new-app", "onboarding"), or empty
    // for one that belongs everywhere (a chord, the tray menu, the file). Each window shows
    // its own banners, and those of nobody's set while it is open; a window opened anew starts
    // clean of every other message but the app's standing ones (the unreadable file).
    const std::string& bannerOrigin() const { return bannerOrigin_; }
    bool bannerShownIn(std::string_view windowId) const;
    // Within Settings, a banner written there shows on the tab it was written on; the others
    // show it as bannerShownIn("settings") says.
    bool bannerShownInSettingsTab(SettingsTab tab) const;
    bool accessibilityOn() const { return accessibilityOn_; }
    // A Wayland session: window access stays off whatever runs, until the user logs in to an
    // X11 session.
    bool waylandSession() const { return ports_.accessibility.waylandSession(); }
    bool inputMonitoringOn() const { return inputMonitoringOn_; }
    SettingsTab settingsTab() const { return settingsTab_; }
    const std::vector<SkillRow>& skills() const { return skills_; }
    bool regrantingAccessibility() const { return regrantingAccessibility_; }
    // The chords in force that the desktop holds (another program grabbed them first), each
    // once, in the order of the chords in force; as of the last rebind.
    const std::vector<HotkeyChord>& heldChords() const { return heldChords_; }
    // Whether the chord text names one of them (any spelling of it); false when it does not read.
    bool chordHeld(std::string_view text) const;
    // Those of heldChords() another Quillbay on this display holds; the desktop holds the rest.
    const std::vector<HotkeyChord>& heldByQuillbay() const { return heldByQuillbay_; }
    // Beside a chord: who holds it (HeldChords::rowSentence, or quillbayRowSentence for another
    // Quillbay's); empty when it is not held or does not read.
    std::string heldNote(std::string_view text) const;
    // Every held chord named, by who holds it: the desktop's sentence, then the other
    // Quillbay's; empty when none is held.
    std::string heldSentence() const;
    void setSettingsTab(SettingsTab tab);
    void setRegrantingAccessibility(bool on);

    // --- Plain state.
    const std::string& home() const { return options_.folders.home; }
    const UserFolders& folders() const { return options_.folders; }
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
    // Its origin is the app window that has the keyboard now, if any.
    void setBanner(std::string text);
    // A standing banner, about the app's state rather than one action: nobody's, shown in every
    // window (also one opened after it), and gone by itself once `holds`, asked again whenever
    // the configuration in force changes, answers false.
    void setBanner(std::string text, std::function<bool()> holds);
    // A banner set on behalf of one window, after the keyboard may have moved on.
    void setBannerFrom(std::string_view windowId, std::string text);
    // Only a success writer sets this around its banner write.
    void setHoldBannerTone(bool hold) { holdBannerTone_ = hold; }
    // A chord's failure is the result of that press alone: the next action (a chord, a row of
    // the tray menu) drops it from the banner.
    void dropChordResult();
    // The banner in the success tone.
    void showSuccess(std::string text);

    // --- Launch.
    // The launch continuation, one main-loop turn after start-up; runs once. In probe mode it
    // only opens the setup window.
    void finishLaunch();
    bool didFinishLaunch() const { return didFinishLaunch_; }
    bool quitting() const { return quitting_; }
    void setQuitting() { quitting_ = true; }
    // The control socket's path while it serves; empty otherwise.
    std::string socketPath() const;

    // --- Configuration sync and the command bridge.
    const ConfigFile& file() const { return file_; }
    std::string configPath() const;
    // Runs one command vector against the live document (never throws). When the command
    // changed the text, it is written to config.toml and the chords and skills follow. The
    // reply's id is empty. Before writing, the file is compared with the text last read: an
    // outside edit is adopted and the command runs again on it; while config.toml does not
    // parse, nothing is written and the command fails with the read error (exit 2); a failed
    // write answers "Could not write <path>." (exit 2) and memory stays what is on disk.
    // It never waits for config.toml's write lock: unless an edit's turn holds it already
    // (inWriteTurn), a write that finds it taken fails with "Could not write <path> because
    // another program kept it locked." (exit 2). The socket's commands and the settings'
    // actions wait for their turn first.
    // `icon` (when given) stands in for the site-icon fetch of "app add".
    RPCResponse handleRPC(const std::vector<std::string>& arguments,
                          std::optional<std::optional<std::vector<std::uint8_t>>> icon = std::nullopt);
    // handleRPC for callers on the main thread that must not block on the network or on
    // config.toml's lock: the site icon of "app add" is fetched on a worker first, and a
    // command that changes the file waits for its turn with the lock (as long as
    // ConfigWriteLock waits); `done` runs on the main thread.
    void handleRPCAsync(std::vector<std::string> arguments, std::function<void(RPCResponse)> done);
    // Adopts an outside change of config.toml (the watch calls it).
    void reloadFromDisk();
    // The first problem of a proposed [general] table, or nothing.
    std::optional<std::string> validate(const GeneralConfig& general) const;
    // Validates and stores the general settings; clears the banner on success.
    void setGeneral(const GeneralConfig& general);
    // Edits the document with `edit` and saves it (the road of edits that have no command).
    // False, with the banner set, when nothing could be written. Waits for the lock as
    // handleRPC does: not at all.
    bool saveEdit(const std::function<void(ConfigFile&)>& edit);
    // True inside an edit's turn with config.toml's write lock held (and in probe mode, which
    // writes nothing): the edit goes on. Otherwise false, and `again` (the same edit) runs once
    // the lock is ours, after the app's edits asked for before it: within this call when the
    // lock is free, else once a worker has it, while the main thread goes on. When the lock
    // cannot be had (ConfigWriteLock's rule), the banner of the window that had the keyboard
    // says "Could not write <path> because another program kept it locked." instead.
    // The settings' actions and setGeneral start with it.
    bool inWriteTurn(std::function<void()> again);

    // --- Settings actions (each reports through the banner).
    void setAppHotkey(const std::string& slug, const std::string& chord);
    void publishCommand(const std::string& message);
    // Through handleRPCAsync: the banner follows once the web app's host quit or was ended.
    void removeApp(const std::string& slug);
    void setShortcutHotkey(const SavedShortcut& shortcut, const std::string& chord);
    void unsetHotkey(const std::string& chord);
    void replaceNativeHotkey(const std::string& oldChord, const std::string& newChord, const std::string& bundle);
    void saveWebApp(const std::string& slug, const std::string& name, const std::string& url, const std::string& tile,
                    const std::string& hotkey);
    void refreshWebBundle(const std::string& oldName, const WebAppRecord& app);
    void setNativeHotkey(const std::string& chord, const std::string& bundle);
    void installSkill(const std::string& folder);
    void uninstallSkill(const std::string& folder);
    void installPresentSkills();
    void addCustomSkillFolder(const std::string& folder);
    void refreshSkills();
    // Stores the agent command, and the terminal when one is given (as agentTerminal() names it).
    void applyAgentSetup(const std::vector<std::string>& argv, const std::string& terminalBundleIdentifier);
    // Stores the agent's terminal as agentTerminal() names it; nothing when that is unchanged.
    void setAgentTerminal(const std::string& text);
    // What people call the terminal the agent opens in for this terminal identifier ("GNOME
    // Terminal" for the x-terminal-emulator that leads to it); nullopt when none is found.
    std::optional<std::string> terminalName(const std::string& identifier);
    // A terminal the user named, as stored: trimmed; a terminal of the setup's table by its id;
    // an installed app by its desktop-file id (AppIds::resolve); anything else as typed.
    std::string agentTerminal(const std::string& text);
    void completeOnboarding();
    void finishOnboarding();
    void finishAccessibilityRegrant();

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
    // it and places its next new window (a launch of it under way is waited for, not made
    // again). Throws QuillbayError failed "<name> is running, but none of its windows can be
    // tiled." when it runs without a listed window, not_found "No app with app id <id>." when
    // it can be neither placed nor found, failed "Quillbay could not start <name>." when its
    // launch fails, and failed when no window manager runs (WindowAccessText::cannotMove),
    // before it looks for a window.
    void snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<std::int64_t> display) override;
    // The first tiled window of each app as a layout. Throws QuillbayError failed
    // "No tiled windows to save." when no window sits in a slot.
    Layout captureLayout(const std::string& name) override;
    // Moves the windows of each assignment of the named layout to its slot. Throws
    // QuillbayError not_found "No layout named <name>." when there is none, and failed when no
    // window manager runs.
    void applyLayout(const std::string& name) override;
    // Window access and the key tap, for the doctor.
    std::vector<DoctorCheck> permissionChecks() override;
    std::vector<std::string> heldChordTexts() override;
    std::string heldMarkNote() override;
    std::optional<std::string> configFileProblem() override;

    // --- Census and placement.
    // Polls the permissions, then places windows that appeared since the last listing. The
    // first listing with access only records what is open.
    void census();
    // The timer's body: the census, but before the installed entries are first read (on a
    // worker, at start) only the permissions: a listing names windows' apps from the entries
    // and would wait on the main thread for that read.
    void censusTick();
    // Polls the window access and the input monitoring, telling the views of a change.
    void followAccess();
    // Moves the window to the slot on the display-th screen (1-based; out of range: the main
    // screen), and without a number on the screen the window is on.
    void place(const LiveWindow& window, TileSlot slot, std::optional<int> display);
    // The app's location: the installed app's path, else the existing bundle of the first web
    // app with this identifier directly inside the web-app folder; nullopt otherwise.
    std::optional<std::string> url(std::string_view bundleIdentifier);
    // Launches the app at url(); true when it started. Without one the banner says
    // "Quillbay could not find <id>.", and when it cannot be started "Quillbay could not start
    // <name>." (the entry's Name, else the id).
    bool openBundle(const std::string& bundleIdentifier);
    // Launches the app at url(); nullopt when it started, else the sentence openBundle() shows.
    // An entry that runs in a terminal (Terminal=true) starts in the agent's terminal.
    std::optional<std::string> startProblem(const std::string& bundleIdentifier);
    // How long an app a chord started may take to show its first window before a notice
    // says it showed none.
    static constexpr double chordLaunchWait = 15;
    // The name of the app when it runs (the entry's Name, else the running app's, else the
    // id); nullopt when it does not.
    std::optional<std::string> runningName(const std::string& bundleIdentifier);
    // The sentence for an app that was started but showed no window within `seconds`.
    std::string showedNoWindow(const std::string& bundleIdentifier, double seconds) const;
    // The sentence for an app whose started program ended before it showed a window:
    // "Quillbay started <name>, but it ended (status 3) before it showed a window." (or
    // "(signal 9)").
    std::string endedBeforeWindow(const std::string& bundleIdentifier, const port::ProgramPort::ProcessEnd& end) const;
    // Whether the window belongs to the app `appId`, by the window's own identity (AppIds::owns).
    bool owns(std::string_view appId, const LiveWindow& window) const;
    // The installed applications and the windows open now, as app names resolve against them.
    AppDirectory& liveApps() { return *liveApps_; }
    // The installed applications (their names and icons show in the settings' rows).
    std::shared_ptr<const std::vector<InstalledApp>> installedApps() { return ports_.apps.installed(); }

    // --- Permissions.
    // Starts the key tap when it is not running; rebinds when it first runs.
    void noteInputMonitoring();
    // Writes the running build to the grant file while access is on and the file names
    // another build; write errors are ignored. Once the file names this build (read or
    // written), later calls touch the disk no more.
    void rememberAccessibilityGrant();

    // --- Services of the rest of the controller that the dispatch calls.
    void launchAgent();

    // ===== Panels, upkeep, login item and updates (AppModelPanels.cpp,
    // AppModelSetupPlacement.cpp, AppModelUpkeep.cpp). =====

    // Window ids of the app's panels.
    static constexpr std::string_view settingsWindow = "settings";
    static constexpr std::string_view onboardingWindow = "onboarding";
    static constexpr std::string_view newAppWindow = "new-app";

    // Opens the panel of "settings" (720 x 620, "Settings"), "onboarding" (760 x 674,
    // "Quillbay") or "new-app" (500 wide, "New web app", as tall as its form up to 540), or
    // brings the open one to the front with its state kept. Any other id does nothing.
    void show(const std::string& windowId);
    // The panel maker behind show(): a new panel of the fitted size (with `fitsContent`, no
    // taller than its view needs), centred in the visible frame of its screen (in probe mode 28
    // points in from the bottom-right corner), made key now and once more on the next main-loop
    // turn.
    void present(const std::string& windowId, const std::string& title, port::Size size, bool fitsContent = false);
    // The requested content size in points, in the screen's pixels (times the panel host's
    // scale), limited to the main screen's visible frame (its panelArea) less 16 points (a limit
    // never below 320 x 200; without screens 800 x 600 stands in).
    port::Size fittedContentSize(port::Size size);
    // Centres the panel, with the window manager's frame around it, in the visible frame of its
    // screen (else the main, else the first one; its panelArea), at most that frame less 16
    // points, kept 8 points inside its edges.
    void placeWithinVisibleScreen(port::PanelHandle panel);
    // The panel host's notice that the manager framed a panel: a panel still where it was put
    // is placed again with its frame; one the user moved whose frame now reaches past the
    // visible frame of its screen is made smaller and moved in as far as it must; one that fits
    // stays where it is.
    void panelFramed(port::PanelHandle panel);
    // The panel host's close notice: forgets the panel; closing the setup window completes
    // setup unless the app is quitting or in probe mode.
    void panelWillClose(port::PanelHandle panel);
    // The open panel of a window id.
    std::optional<port::PanelHandle> panel(std::string_view windowId) const;
    const std::map<std::string, port::PanelHandle, std::less<>>& panels() const { return panels_; }
    // Closes the open tray menu (the first step of every menu action).
    void closeMenu();

    // Permission panes. This desktop has none: both answer false (nothing opened).
    // openAccessibilitySettings() still notes a granted permission and places the setup window.
    bool openAccessibilitySettings();
    bool openInputMonitoringSettings();

    // Setup-window placement beside the system settings window: each call starts a new
    // generation that looks for that window every 0.2 s for 3 s; older generations stop.
    void placeSetupBesideSystemSettings();
    void attemptPlaceSetup(std::uint64_t generation, double deadline);
    void keepSetupWindowVisible();
    // Moves the setup window beside `anchor` (bottom-left space) on the screen holding the
    // anchor's centre, else the setup window's, the main or the first screen.
    void moveSetupWindow(const Frame& anchor);
    void bringSetupToFront();
    std::uint64_t settingsPlaceGeneration() const { return settingsPlaceGeneration_; }
    bool systemSettingsOpenedBySetup() const { return systemSettingsOpenedBySetup_; }
    void setSystemSettingsOpenedBySetup(bool opened) { systemSettingsOpenedBySetup_ = opened; }

    // One installed web-app bundle.
    struct InstalledWebHost {
        std::string bundlePath;
        std::string bundleIdentifier;
        friend bool operator==(const InstalledWebHost&, const InstalledWebHost&) = default;
    };
    // Re-creates missing web-app bundles by running "apply"; a failure stays in the banner.
    void reconcileMissingApps();
    // The start-up upkeep: what reconcileMissingApps and refreshStaleWebHosts do, a few bundles
    // at a time: their files are written and read on a worker, and the main thread only weighs
    // what the worker found, so the socket and the views answer at once however many web apps
    // there are. upkeepRunning() until the last bundle is done.
    void startUpkeep();
    bool upkeepRunning() const { return static_cast<bool>(upkeep_); }
    // The most bundles one task of the start-up upkeep looks at or writes.
    static constexpr std::size_t upkeepBundlesPerTurn = 8;
    // Gives every installed web app the web-host program shipped with this app: replaced now,
    // or once the web app has quit when it runs.
    void refreshStaleWebHosts();
    // Bundles in the web-app folder with a host program and an identifier, and the configured
    // web apps' bundles; sorted by path.
    std::vector<InstalledWebHost> installedWebHosts();
    void replaceWebHost(const InstalledWebHost& host, const std::string& hostBinary);
    // While refreshes wait, running applications are compared every second and every app
    // that went away is handed to refreshHostAfterQuit().
    void watchHostQuits();
    void stopWatchingHostQuits();
    bool watchingHostQuits() const { return static_cast<bool>(hostQuitTimer_); }
    void refreshHostAfterQuit(const std::optional<std::string>& bundleIdentifier);
    // Bundle identifier -> bundle path of web apps waiting to quit for their refresh.
    const std::map<std::string, std::string>& pendingHostRefreshes() const { return pendingHostRefreshes_; }
    // Seconds between two comparisons of the running applications while refreshes wait.
    static constexpr double hostQuitPollSeconds = 1;

    // Brings the autostart entry in step with launchAtLogin; a failure shows "Quillbay could
    // not change launch at login.".
    void syncLoginItem();
    // The updater, made on first use (never in probe mode) with automatic checks as
    // configured; the menu's and settings' "Check for Updates" call checkForUpdates() on it.
    UpdateChecker* prepareUpdater();
    // prepareUpdater(), the automatic-check switch set again, then started.
    void startUpdater();

    // The running program (where the shipped programs are looked for and what the autostart
    // entry starts); this process's by default.
    const std::string& programPath() const { return programPath_; }
    void setProgramPath(std::string path) { programPath_ = std::move(path); }
    // The update feed address the updater is made with; the build's by default.
    void setUpdateFeed(std::optional<std::string> feed) { updateFeed_ = std::move(feed); }
    bool hasUpdateFeed() const { return updateFeed_.has_value(); }

    // ===== End of panels, upkeep, login item and updates. =====

private:
    // How the host of the web app that "app remove" is about to remove took the request to quit.
    struct HostQuitAhead {
        std::string dataFolder;
        HostQuitOutcome outcome;
        // The end of the time the request's web app was given; another web app the command
        // finds only later gets what is left of it.
        std::chrono::steady_clock::time_point deadline;
    };
    // handleRPC (with the quit quitAhead did), then `done` with the reply; a tile that had to
    // start its app replies once the app's window is placed, or with the failure when none
    // comes in time.
    // A command that changes config.toml runs in its turn with the file's lock (writes_): when
    // `arrived` (a socket request's arrival) is given, the turn must come within the caller's
    // --timeout (Invocation::answerWithin), else the reply is the held-lock failure and the
    // command never runs.
    void answer(const std::vector<std::string>& arguments, std::optional<std::optional<std::vector<std::uint8_t>>> icon,
                std::optional<HostQuitAhead> quit, std::function<void(RPCResponse)> done,
                std::optional<std::chrono::steady_clock::time_point> arrived);
    // For "app remove --yes" of a web app: its host is asked to quit, and ended when it does not
    // in time for the caller's --timeout counted from `arrived` (when the request came), on a
    // worker, so the main thread never waits on it; then `then` runs on the main thread with
    // how it went. Other commands go on at once.
    void quitAhead(const std::vector<std::string>& arguments, std::chrono::steady_clock::time_point arrived,
                   std::function<void(std::optional<HostQuitAhead>)> then);
    void performToken(const std::string& token);
    void performTile(const TileAction& action);
    // Clears the layer flag, hides the panel and rebinds, whether or not the layer was open.
    void closeArrangeLayer();
    // Takes the held chords among `bindings` (those of the last apply): refused grabs and
    // chords the desktop's own keybinding settings bind, as last read (the first rebind starts
    // the first reading). A chord newly held is told in a notice naming them all; until the
    // settings have been read once, the notice waits for them.
    void noteHeldChords(const std::vector<HotkeyCenter::Binding>& bindings);
    // The desktop's keybinding settings, read on a worker (AppModelKeybindings.cpp): a reading
    // starts unless one is under way, and then another follows it.
    void readDesktopSettings();
    // `then` once on the main thread: when a reading that starts from now on has arrived, or
    // after `seconds`, whichever comes first.
    void awaitDesktopSettings(double seconds, std::function<void()> then);
    // A reading arrived: the held chords follow it, as at start-up.
    void desktopSettingsRead(port::KeybindingReading reading);
    // The settings programs that did not answer: those of the last reading, and the one a
    // reading under way still waits for.
    std::vector<std::string> unansweredPrograms() const;
    // handleRPC, told the quit quitAhead did for the command (none: a web app it finds is asked
    // here).
    RPCResponse handleRPC(const std::vector<std::string>& arguments,
                          std::optional<std::optional<std::vector<std::uint8_t>>> icon,
                          const std::optional<HostQuitAhead>& quit);
    // handleRPC, then `done` with the reply (answer() without doctor's wait).
    void answerNow(const std::vector<std::string>& arguments, std::optional<std::optional<std::vector<std::uint8_t>>> icon,
                   std::optional<HostQuitAhead> quit, std::function<void(RPCResponse)> done);
    // The sentence that tells the press order of Super that works, when the window manager
    // takes one for itself; empty otherwise.
    std::string_view superOrderSentence() const;
    // heldChords_ less heldByQuillbay_.
    std::vector<HotkeyChord> desktopHeld() const;
    // config.toml stopped reading (`error`: the reader's sentence, with its line) or reads
    // again: the flag, the standing banner, and a notice at each change.
    void markDiskUnreadable(const std::string& error);
    void markDiskReadable();
    // After an outside edit is adopted: what doctor finds in the file's lines (chords it cannot
    // read, unknown tiles, keys no table takes) in one notice, when that changed.
    void noteFileMistakes();
    void placeNew(const LiveWindow& window);
    void snapNow(const std::string& bundleIdentifier, TileSlot slot, std::optional<int> display);
    Layout captureNow(const std::string& name);
    void applyNow(const std::string& name);

    void hookActions();
    // Chords, the key tap and the census timer (normal mode).
    void startEngine();
    // Start-up and sync (AppModelConfigSync.cpp).
    // config.toml once it has settled, paced by the clock port.
    ConfigRead readDisk() const;
    SettledFile::Pace settlePace() const;
    void loadDocument();
    void startSocket();
    // Why the server at `path` could not start, in a sentence for the user.
    static std::string socketTrouble(const std::exception& error, const std::string& path);
    void watchConfig();
    // Brings memory in step with the disk before a write: current (nothing changed outside),
    // adopted (an outside edit is now in force) or failed (with `error`: the file on disk
    // cannot be read or parsed, and must not be written over).
    enum class DiskSync { current, adopted, failed };
    DiskSync syncBeforeWrite(std::string& error);
    // Writes `edited` over the file as last read (diskText_) and adopts it: written; changed
    // when another program saved the file meanwhile (nothing written: sync and redo the edit);
    // failed (with `error`) when the write failed.
    enum class WriteOutcome { written, changed, failed };
    WriteOutcome writeDocument(ConfigFile edited, std::string& error);
    // config.toml's write lock for a write outside an edit's turn, taken only when free:
    // nothing when the turn holds it already or in probe mode. Throws QuillbayError: the
    // held-lock failure when another holds it, "Could not write <path>." when it cannot be made.
    std::optional<ConfigWriteLock> writeLockNow();
    // Adopts `document` as the one in force: config, rules, chords and skills follow.
    void adopt(ConfigFile document);
    // The result rule: the banner shows a failed reply's message, else clears.
    void showResult(const RPCResponse& reply);
    std::optional<WebAppRecord> webApp(const std::string& slug) const;
    // Runs `body` on the main thread and waits, passing a QuillbayError back to the caller.
    void onMain(const std::function<void()>& body);

    // The focused window unless it is this program's, else the front listed window.
    std::optional<LiveWindow> targetWindow();
    void raise(const LiveWindow& window);
    // A move the controller asked for: the window, its app's name for the user, and how it was
    // grown to the window's minimum size.
    struct AskedMove {
        port::AxElement window;
        std::string app;
        MinimumFit fit;
    };
    // Moves the window to `to` (snapped to whole pixels) through the animator, grown inward to the window's minimum size
    // where `to` is smaller, with its top edge in reach. A command's moves are kept for its
    // answer (recording_); any other move of a window that cannot shrink so far is told in a
    // toast beside it.
    void moveWindow(const LiveWindow& window, const Frame& to);
    // The name of the window's app as people know it: its entry's Name, else its app id, else
    // its title.
    std::string appName(const LiveWindow& window) const;
    // Fails unless windows can be moved: a Wayland session, or no window manager.
    void requireWindowManager() const;
    // The answer of a command that moved windows, once the windows are where the window
    // manager put them (or `deadline`, on the clock, passed): `response` with what could not
    // shrink said, or the failure of a window that did not reach its tile.
    void answerLanded(const std::vector<std::string>& arguments, RPCResponse response, std::vector<AskedMove> moves,
                      double deadline, std::function<void(RPCResponse)> done);
    // While a command runs: where moveWindow keeps its moves.
    std::vector<AskedMove>* recording_ = nullptr;
    // The move that placed a started app's first window for the tile that started it, by app.
    std::map<std::string, std::vector<AskedMove>, std::less<>> snapPlaced_;
    void changed();

    port::Ports ports_;
    Options options_;
    QuillbayConfig config_;
    std::unique_ptr<RuleMatcher> rules_;  // compiled for config_

    bool arrangeLayer_ = false;
    std::string banner_;
    bool bannerIsSuccess_ = false;
    std::string bannerOrigin_;
    std::function<bool()> bannerHolds_;
    bool bannerStanding_ = false;
    bool bannerFromChord_ = false;  // a chord's failure, which the next action drops
    // Every banner write counts; a window shows nobody's banners written after it opened.
    std::uint64_t bannerWrites_ = 0;
    std::uint64_t bannerWrittenAt_ = 0;
    std::map<std::string, std::uint64_t, std::less<>> panelOpenedAt_;
    // Where the controller last put each open panel: one still there when the window manager
    // frames it was not moved by the user.
    std::map<port::PanelHandle, port::Rect> panelPlaced_;
    // The open panels the manager has framed.
    std::set<port::PanelHandle> panelFramedOnce_;
    // A chord's failure: a toast at the press (`notice`, else the text), and nobody's banner
    // until the next action (gone before once `holds`, when given, answers false).
    void chordFailed(std::string text, std::function<bool()> holds = nullptr, std::string notice = {});
    // Drops a banner whose `holds` answers false.
    void refreshBanner();
    // The window id of the key panel, or empty.
    std::string keyWindowId() const;
    bool holdBannerTone_ = false;
    bool accessibilityOn_ = false;
    bool inputMonitoringOn_ = false;
    bool grantRecorded_ = false;  // the grant file names this build
    std::vector<HotkeyChord> heldChords_;
    std::vector<HotkeyChord> heldByQuillbay_;
    // The chords in force at the last rebind, and those the desktop's keybinding settings bind
    // (read at the first rebind and again by doctor; none before the first reading arrived).
    std::vector<HotkeyCenter::Binding> boundChords_;
    std::optional<std::vector<HotkeyChord>> desktopBound_;
    // A chord became held (by the desktop, by another Quillbay) while the settings were not read
    // yet: the notice waits for them.
    bool desktopNoticeOwed_ = false;
    bool quillbayNoticeOwed_ = false;
    struct DesktopReading {
        bool running = false;
        bool again = false;  // asked for while one ran: another starts when it ends
        std::uint64_t started = 0;  // readings started; one runs at a time
        std::string waitingOn;  // the program the reading under way runs now
        std::vector<std::string> unanswered;  // of the last reading that arrived
        // Told once the reading with that number (or a later one) arrived.
        std::vector<std::pair<std::uint64_t, std::function<void()>>> waiters;
    };
    DesktopReading desktopReading_;
    std::string fileMistakes_;  // the last notice of them, "" when none
    std::optional<port::SuperTaken> superTaken_;  // the press order of Super the window manager takes

    ConfigFile file_;
    // config.toml's text as last read or written by us; none while there is no file.
    std::optional<std::string> diskText_;
    // config.toml exists but does not read or parse: nothing is written over it.
    bool diskUnreadable_ = false;
    SettingsTab settingsTab_ = SettingsTab::apps;
    // The Settings tab shown when a banner of the settings window was written.
    std::optional<SettingsTab> bannerTab_;
    std::vector<SkillRow> skills_;
    bool regrantingAccessibility_ = false;
    bool didFinishLaunch_ = false;
    bool quitting_ = false;
    std::unique_ptr<SocketServer> server_;
    // The app's edits of config.toml, one at a time with its lock; made with the controller.
    std::unique_ptr<ConfigWriteQueue> writes_;
    // Set first thing in the destructor: a socket request that comes meanwhile is answered that
    // the app is not running, and never handed to the main thread.
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<port::FolderWatch> watch_;
    std::unique_ptr<port::FolderWatch> linkWatch_;  // the file a linked config.toml points at

    std::set<std::string> seenWindows_;
    bool seededCensus_ = false;
    bool entriesRead_ = false;  // the worker's first read of the installed entries is done
    // What the window access had received when the census last listed; while it stays the
    // same nothing opened, closed or changed, and a census does nothing more.
    std::optional<std::uint64_t> censusGeneration_;
    bool autoTileSide_ = false;
    std::uint64_t layoutCursor_ = 0;
    std::map<std::string, PendingSnap> pendingSnap_;
    // A launch waiting for its app's first window. `told` hears nullopt once the window is
    // there, else the sentence that says why none came.
    using WindowTold = std::function<void(std::optional<std::string> failure)>;
    struct WindowWait {
        std::uint64_t id = 0;
        std::string app;
        double seconds = 0;
        WindowTold told;
        std::shared_ptr<port::Cancellable> deadline;
    };
    // Tells `told` once, on the main thread: nullopt when a census lists a new window of `app`
    // (or the window its last launch asked for, launchedBy) within `seconds`; otherwise the
    // failure: the program the launch started ended with an error first (endedBeforeWindow,
    // noticed on a census tick), or no window came in time (showedNoWindow).
    void awaitWindow(const std::string& app, double seconds, WindowTold told);
    // The waits the new windows of a census answer.
    void windowsShown(const std::vector<const LiveWindow*>& fresh);
    // Ends the waits whose launched program has ended with an error, or, with `deadlineOf`,
    // that wait at its deadline, telling each why. A program that ended with status 0 may
    // have handed its window to another process (an app already running): its waits go on.
    void launchesFailed(std::optional<std::uint64_t> deadlineOf = std::nullopt);
    // How the program the last launch of `app` started ended; nullopt while it runs or when
    // it is not known.
    std::optional<port::ProgramPort::ProcessEnd> launchEnded(std::string_view app);
    // The window is the one the last launch of `app` asked for, though it goes by another name
    // (a terminal that runs the app): it belongs to the process the launch started, or it
    // carries the launch's startup id (a terminal that is a server shows it from its own
    // process).
    bool launchedBy(std::string_view app, const LiveWindow& window) const;
    std::vector<WindowWait> windowWaits_;
    std::uint64_t nextWait_ = 1;
    // The last launch of each app while its window is awaited: the process it started (0 when
    // not known) and the startup id it was told ("" when none).
    struct Launch {
        std::int32_t pid = 0;
        std::string startupId;
    };
    std::map<std::string, Launch, std::less<>> launches_;
    // The app a snap of the command under way had to start: the command's reply waits for it.
    std::optional<std::string> commandLaunched_;

    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> listeners_;
    ListenerId nextListener_ = 1;

    AccessibilityClient client_;
    FrameAnimator animator_;
    HotkeyCenter hotkeys_;
    TileOverlay overlay_;  // after hotkeys_: it asks the centre's tap whether it runs
    std::shared_ptr<port::TimerHandle> censusTimer_;
    std::unique_ptr<AppDirectory> liveApps_;

    // ===== Panels, upkeep, login item and updates. =====
    // Records who wrote the banner now in force (and, for Settings, on which tab).
    void noteBannerOrigin(std::string windowId);
    std::optional<port::ScreenInfo> screenOfPanel(port::PanelHandle panel);
    // The frame placeWithinVisibleScreen() gives the panel; nullopt without a screen.
    std::optional<port::Rect> centredPanelFrame(port::PanelHandle panel);
    std::optional<port::ScreenInfo> mainOrFirstScreen();
    // Where the app's windows go on `screen`: its visible frame, or the whole screen when the
    // visible frame cannot hold the smallest panel with the manager's frame `insets` around it.
    port::Rect panelArea(const port::ScreenInfo& screen, const port::FrameInsets& insets);
    void noteRunningApps();
    std::map<std::string, port::PanelHandle, std::less<>> panels_;
    bool panelHandlerSet_ = false;
    std::uint64_t settingsPlaceGeneration_ = 0;
    bool systemSettingsOpenedBySetup_ = false;
    std::map<std::string, std::string> pendingHostRefreshes_;
    struct Upkeep;
    std::shared_ptr<Upkeep> upkeep_;
    void upkeepTurn();
    void nextUpkeepTurn();
    void reconcileTurn(Upkeep& upkeep);
    void listHosts(const std::shared_ptr<Upkeep>& upkeep);
    void listBundles(Upkeep& upkeep);
    void hostTurn(Upkeep& upkeep);
    ScopedTimer hostQuitTimer_;
    std::map<std::int32_t, std::string> runningAtLastPoll_;  // pid -> bundle identifier
    std::unique_ptr<UpdateChecker> updater_;
    std::string programPath_ = AppLocations::runningProgram();
    std::optional<std::string> updateFeed_ = ServiceEndpoints::updateFeedURL();
    // ===== End of panels, upkeep, login item and updates. =====
    // Callbacks handed out hold this weakly, so none reaches a controller that is gone.
    std::shared_ptr<AppModel*> self_;
};

}  // namespace qb
