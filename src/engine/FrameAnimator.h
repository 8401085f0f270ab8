// The single window mover. Callers on the main thread ask for one move per window; the moves
// of one main-loop turn form a batch that is written at once or animated on the display clock,
// always by motion workers, one worker iteration per application. A newer batch supersedes an
// older one: steps of the older batch that have not started are dropped, and the windows of the
// older batch that the newer one does not move join the newer one, so every window reaches the
// last target asked for it. Callers that must know where the windows ended (a command's
// answer) wait until the final frames are written and read back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/tile/Frame.h"
#include "engine/AccessibilityClient.h"
#include "engine/DisplayClock.h"
#include "engine/MotionGate.h"
#include "engine/MotionSession.h"
#include "platform/ports/Ports.h"

namespace qb {

// Where a window is once the last move asked for it has been written.
struct Landing {
    port::AxElement window;
    Frame target;                // the last frame asked for it, as written (top edge in reach)
    std::optional<Frame> frame;  // as read back; nullopt when the window is gone
    // The frame read back is the target, as written or in whole pixels, but that its size may
    // fall short by less than one of the window's resize steps (a terminal's character cell)
    // or stop at the largest size the window may take.
    bool landed = false;
    friend bool operator==(const Landing&, const Landing&) = default;
};

class FrameAnimator {
public:
    // Seconds between polls of the busy flag while a batch waits to be written at once.
    static constexpr double busyPoll = 0.0005;
    // Seconds between reads of the windows a caller waits for, once their final frames are
    // written, while the window manager has not yet put them there.
    static constexpr double readBackPoll = 0.01;

    // Keeps references to the ports; they must outlive the animator and its workers' tasks.
    explicit FrameAnimator(const port::Ports& ports);
    ~FrameAnimator();
    FrameAnimator(const FrameAnimator&) = delete;
    FrameAnimator& operator=(const FrameAnimator&) = delete;

    // Main thread. Queues a move of `window` (owned by `pid`) to `to`. The glide starts at the
    // window's current frame, or the window jumps when that cannot be read. A later request
    // for the same window in the same turn replaces the earlier one. If any move of the turn
    // animates, the whole batch glides over TileMotion::duration; otherwise each window is
    // written once. With `top`, no frame written (the target and the glide's steps) has its
    // top edge above it. Never fails; failed writes are ignored.
    void move(port::AxElement window, std::int32_t pid, const Frame& to, bool animate,
              std::optional<double> top = std::nullopt);

    // Main thread. An animated batch is running (its final frames not yet written).
    bool isAnimating() const { return session_ != nullptr; }

    // Main thread. `done` runs on the main thread, with one Landing per window in the order
    // given, once the last move asked for each of `windows` (by then, or while waiting) has its
    // final frame written and every window reads back at its target or is gone; or, when that
    // takes longer, `limit` seconds from now with the frames read back then. A window with no
    // move under way counts as at its target where it is. Nothing runs once the animator is
    // gone.
    void whenLanded(std::vector<port::AxElement> windows, double limit,
                    std::function<void(std::vector<Landing>)> done);

private:
    struct Waiter {
        std::uint64_t id = 0;
        std::vector<Landing> landings;
        std::function<void(std::vector<Landing>)> done;
        std::shared_ptr<port::Cancellable> deadline;
    };

    void flush();
    void tick(double time);
    void finished(std::uint64_t token);
    // A fresh move of an older batch's window to its target, from where the window is now.
    std::shared_ptr<MoveBox> resumed(const MoveBox& old);
    // A queued or in-flight move of the window: its last frame not yet written.
    const MoveBox* underWay(port::AxElement window) const;
    // Reads back the windows of every waiter whose final frames are written; tells those that
    // landed (or all of a waiter, with `expired`), and reads again a moment later for the rest.
    void readBack(std::optional<std::uint64_t> expired = std::nullopt);
    Landing readLanding(Landing landing);

    port::Ports ports_;
    AccessibilityClient client_;
    std::shared_ptr<MotionGate> gate_;
    DisplayClock clock_;
    std::vector<std::shared_ptr<MoveBox>> queued_;
    bool flushScheduled_ = false;
    // The running animation, its first frame's time and whether its final step was sent.
    // Main thread only.
    std::shared_ptr<MotionSession> session_;
    std::optional<double> started_;
    bool finalSent_ = false;
    // The newest batch until its final frames are written (animated or at once). Main thread.
    std::shared_ptr<MotionSession> inFlight_;
    std::vector<Waiter> waiters_;
    std::uint64_t nextWaiter_ = 1;
    bool readBackPosted_ = false;
    // Tasks posted to the main loop hold this weakly, so they do nothing once the animator
    // is gone.
    std::shared_ptr<FrameAnimator*> self_;
};

}  // namespace qb
