// The on-screen side of the arrange layer: the key panel near the bottom of the main screen,
// a ring around each tileable window with the focused one highlighted (left out where windows
// in front of its own lie over it), and the two short
// toasts (a notice near a window, the agent toast at the top). It sizes and places every
// surface and publishes the texts the surfaces' views draw; the views only read them. Sizes
// below are in points: a surface takes them times the surfaces' scale in the screen's pixels.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tile/Frame.h"
#include "core/tile/ResolvedTileChord.h"
#include "engine/AccessibilityClient.h"
#include "engine/LiveWindow.h"
#include "platform/ports/OverlayPort.h"
#include "platform/ports/Ports.h"
#include "platform/ports/Task.h"

namespace qb {

class TileOverlay {
public:
    static constexpr double refreshInterval = 0.6;
    static constexpr double noticeSeconds = 1.0;
    static constexpr double agentToastSeconds = 3.2;
    static constexpr std::size_t maxRings = 12;
    static constexpr port::Size panelCreatedSize{860, 250};
    static constexpr port::Size agentToastSize{420, 72};
    static constexpr port::Size noticeSize{260, 36};  // the narrowest notice
    static constexpr double maxNoticeWidth = 560;
    // Panel heights with and without the Input Monitoring hint.
    static constexpr double panelHeight = 420;
    static constexpr double fallbackPanelHeight = 500;

    // Whether the keyboard event tap runs now (the app passes the hot-key centre's
    // tap().running()); an empty function counts as not running.
    using TapRunning = std::function<bool()>;
    using Observer = std::function<void()>;

    // Creates no surface and no timer. The ports must outlive the overlay.
    TileOverlay(port::Ports ports, TapRunning tapRunning);
    ~TileOverlay();
    TileOverlay(const TileOverlay&) = delete;
    TileOverlay& operator=(const TileOverlay&) = delete;

    // Shows or re-shows the arrange-layer panel, refreshes once and keeps one 0.6-second
    // refresh timer while shown (repeated shows never add a second one).
    void show(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys, port::Task openInputMonitoring);

    // As show(), with the panel drawn first: it is ordered front with the focused window's
    // subtitle, and the rings wait until the panel is on screen. Then `then` runs, and the
    // overlay refreshes unless `then` has just shown it again.
    void showPanelFirst(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys,
                        port::Task openInputMonitoring, port::Task then);

    // Hides the panel and every ring, stops the refresh and empties the subtitle. The toasts,
    // `fallback` and `tileKeys` stay as they are.
    void hide();

    // Shows `text` in the notice toast for one second from this call, near the top-left frame
    // `near` on its screen, else centred near the top of the main screen.
    void showNotice(std::string text, std::optional<Frame> near);

    // Shows "Opening agent in <terminalName>" over "<command> · ~/.config/quillbay" at the top
    // of the main screen for 3.2 seconds from this call: 420 points wide, or as wide as the
    // chord and the first line need, at most the screen less 12 points a side.
    void showAgentToast(std::string_view terminalName, std::string_view command);

    // True when the surface is one of the three panels (once created) or a live ring.
    bool owns(port::SurfaceId surface) const;

    // Published state, read by the surfaces' views; every change calls the observers.
    // `fallback`: the tap does not run, so the panel shows the Input Monitoring hint and is
    // taller. `subtitle`: the focused window's title (or "Focused window") and " · " with its
    // slot's name when it fills one, "" without a focused window or permission. `notice`: the
    // notice toast's text, "" once it hid. `agentToast`/`agentDetail`: the agent toast's lines.
    bool fallback() const { return fallback_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::string& agentToast() const { return agentToast_; }
    const std::string& agentDetail() const { return agentDetail_; }
    const std::string& notice() const { return notice_; }
    const std::vector<ResolvedTileChord>& tileKeys() const { return tileKeys_; }
    // The chords the desktop holds, in canonical text: the panel marks the tile chords among
    // them, which do nothing while another program has them.
    const std::vector<std::string>& heldChords() const { return heldChords_; }
    void setHeldChords(std::vector<std::string> chords);

    // Runs the action of the panel's "Open Input Monitoring Settings" button.
    void openInputMonitoring() const;

    // The observer runs on the main thread after each change of the published state; returns
    // a token for unsubscribe(). Unknown tokens are ignored.
    std::uint64_t subscribe(Observer observer);
    void unsubscribe(std::uint64_t token);

private:
    using Surface = std::unique_ptr<port::OverlaySurface>;

    void prepare(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys, port::Task openInputMonitoring);
    void refresh();
    void placePanel(double height);
    void updateRings(const std::vector<LiveWindow>& windows, const std::optional<LiveWindow>& focused);
    void clearRings();
    std::string subtitleFor(const LiveWindow& focused);
    port::OverlaySurface& ensure(Surface& field, port::SurfaceKind kind, port::Size contentSize);
    std::shared_ptr<port::TimerHandle> after(double seconds, bool repeats, void (TileOverlay::*action)());
    void hideNotice();
    void hideAgentToast();

    void setFallback(bool value);
    void setText(std::string& field, std::string value);
    void changed();

    port::Ports ports_;
    AccessibilityClient ax_;
    TapRunning tapRunning_;

    bool fallback_ = false;
    std::string subtitle_;
    std::string agentToast_;
    std::string agentDetail_;
    std::string notice_;
    std::vector<ResolvedTileChord> tileKeys_;
    std::vector<std::string> heldChords_;
    port::Task openInputMonitoring_;
    double gap_ = 0;
    std::uint64_t refreshes_ = 0;  // counts refresh() calls

    Surface panel_;
    Surface toastPanel_;
    Surface noticePanel_;
    std::vector<Surface> rings_;
    std::shared_ptr<port::TimerHandle> timer_;
    std::shared_ptr<port::TimerHandle> toastTimer_;
    std::shared_ptr<port::TimerHandle> noticeTimer_;

    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t nextObserver_ = 1;
    // Timer tasks hold this weakly, so a timer that fires after the overlay is gone does nothing.
    std::shared_ptr<TileOverlay*> self_;
};

}  // namespace qb
