// Batching, the display-clock ticks and the worker steps of window moves.
#include "engine/FrameAnimator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

namespace qb {

namespace {

using Self = std::weak_ptr<FrameAnimator*>;

// Writes a batch's final frames once the busy flag is free, unless a newer batch came first
// (which took over the windows of this one). Taking the flag keeps it from overlapping an
// animation step: two quick moves land in order, and a finish never restores a setting while
// another step is switching it off. `written` runs on the worker once the frames are out.
void writeAtOnce(std::shared_ptr<MotionGate> gate, std::shared_ptr<MotionSession> session, port::WorkerPool& workers,
                 std::function<void()> written) {
    bool superseded = false;
    if (!gate->tryTakeBusy(session->token(), superseded)) {
        if (superseded) return;
        workers.postAfter(FrameAnimator::busyPoll,
                          [gate = std::move(gate), session = std::move(session), &workers, written = std::move(written)] {
                              writeAtOnce(gate, session, workers, written);
                          });
        return;
    }
    session->finish();
    written();
    gate->releaseBusy();
}

// A frame read back is the target as written, or rounded to whole pixels as the window system
// keeps frames. (Within half a pixel would take a glide's last step but one for its end.)
bool same(double got, double want) {
    constexpr double exact = 1e-6;
    return std::abs(got - want) < exact || std::abs(got - std::round(want)) < exact;
}

// One axis of a frame read back against the target: the same, or short of it by less than one
// resize step, or held at the largest length the window may take.
bool arrivedAlong(double got, double want, double step, std::optional<double> largest) {
    if (same(got, want)) return true;
    if (got > want) return false;
    return want - got < step || (largest && same(got, *largest));
}

bool arrived(const Frame& got, const Frame& want, const std::optional<port::SizeHints>& hints) {
    if (!same(got.x, want.x) || !same(got.y, want.y)) return false;
    const port::SizeHints limits = hints.value_or(port::SizeHints{});
    const auto largest = [&](double port::Size::*axis) -> std::optional<double> {
        if (!limits.maximum) return std::nullopt;
        return (*limits.maximum).*axis;
    };
    return arrivedAlong(got.width, want.width, limits.increment.width, largest(&port::Size::width)) &&
           arrivedAlong(got.height, want.height, limits.increment.height, largest(&port::Size::height));
}

}  // namespace

FrameAnimator::FrameAnimator(const port::Ports& ports)
    : ports_(ports),
      client_(ports),
      gate_(std::make_shared<MotionGate>()),
      clock_(ports),
      self_(std::make_shared<FrameAnimator*>(this)) {
    clock_.onFrame = [this](double time) { tick(time); };
}

FrameAnimator::~FrameAnimator() {
    self_.reset();
    clock_.stop();
}

void FrameAnimator::move(port::AxElement window, std::int32_t pid, const Frame& target, bool animate,
                         std::optional<double> top) {
    Frame to = target;
    if (top && to.y < *top) to.y = *top;
    auto box = std::make_shared<MoveBox>();
    box->element = window;
    box->pid = pid;
    box->from = client_.frameOf(window).value_or(to);
    box->to = to;
    box->order = TileMotion::attributeOrder(box->from, to);
    box->animate = animate;
    box->top = top;

    std::erase_if(queued_, [&](const auto& queued) { return queued->element == window; });
    queued_.push_back(std::move(box));
    // A caller waiting for this window waits for its newest target.
    for (Waiter& waiter : waiters_) {
        for (Landing& landing : waiter.landings) {
            if (landing.window == window) landing.target = to;
        }
    }
    if (flushScheduled_) return;
    flushScheduled_ = true;
    ports_.mainLoop.post([self = Self(self_)] {
        if (auto alive = self.lock()) (*alive)->flush();
    });
}

void FrameAnimator::flush() {
    flushScheduled_ = false;
    std::vector<std::shared_ptr<MoveBox>> batch = std::exchange(queued_, {});
    if (batch.empty()) return;

    // The batch still in flight is superseded whole, so the windows of it that this batch does
    // not move join this one and go on to their targets from where they are now.
    if (inFlight_) {
        std::vector<std::shared_ptr<MoveBox>> carried;
        for (const auto& old : inFlight_->moves()) {
            const bool movedAgain = std::any_of(batch.begin(), batch.end(),
                                                [&](const auto& box) { return box->element == old->element; });
            if (!movedAgain) carried.push_back(resumed(*old));
        }
        batch.insert(batch.begin(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
    }

    const std::uint64_t token = gate_->beginBatch();
    auto session = std::make_shared<MotionSession>(token, std::move(batch), gate_, ports_);
    inFlight_ = session;
    const bool animate = std::any_of(session->moves().begin(), session->moves().end(),
                                     [](const auto& box) { return box->animate; });
    if (animate) {
        // A running clock is kept: start() does nothing then.
        session_ = std::move(session);
        started_.reset();
        finalSent_ = false;
        clock_.start();
        return;
    }
    clock_.stop();
    session_.reset();
    started_.reset();
    const std::uint64_t written = session->token();
    ports_.workers.post([gate = gate_, session = std::move(session), &workers = ports_.workers,
                         &mainLoop = ports_.mainLoop, self = Self(self_), written] {
        writeAtOnce(gate, session, workers, [&mainLoop, self, written] {
            mainLoop.post([self, written] {
                if (auto alive = self.lock()) (*alive)->finished(written);
            });
        });
    });
}

void FrameAnimator::tick(double time) {
    if (!session_) {
        clock_.stop();
        return;
    }
    // The final step is on its way; its completion stops the clock.
    if (finalSent_) return;
    if (!started_) started_ = time;
    const double progress = std::min((time - *started_) / TileMotion::duration, 1.0);

    // Frames are dropped while a step is being written, never queued.
    if (!gate_->tryTakeBusy()) {
        if (progress >= 1) gate_->setFinishAfter();
        return;
    }
    const bool done = progress >= 1 || gate_->takeFinishAfter();
    finalSent_ = done;

    ports_.workers.post([gate = gate_, session = session_, token = session_->token(), done, progress,
                         &mainLoop = ports_.mainLoop, self = Self(self_)] {
        if (!gate->isCurrent(token)) {
            gate->releaseBusy();
            return;
        }
        if (!done) {
            session->suspendEnhanced();
            session->apply(progress);
            gate->releaseBusy();
            return;
        }
        session->finish();
        mainLoop.post([self, token] {
            if (auto alive = self.lock()) (*alive)->finished(token);
        });
        gate->releaseBusy();
    });
}

std::shared_ptr<MoveBox> FrameAnimator::resumed(const MoveBox& old) {
    auto box = std::make_shared<MoveBox>();
    box->element = old.element;
    box->pid = old.pid;
    box->from = client_.frameOf(old.element).value_or(old.to);
    box->to = old.to;
    box->order = TileMotion::attributeOrder(box->from, box->to);
    box->animate = old.animate;
    box->top = old.top;
    box->slow = old.slow.load();
    return box;
}

void FrameAnimator::finished(std::uint64_t token) {
    if (!gate_->isCurrent(token)) return;
    inFlight_.reset();
    clock_.stop();
    session_.reset();
    started_.reset();
    if (!waiters_.empty()) readBack();
}

const MoveBox* FrameAnimator::underWay(port::AxElement window) const {
    for (const auto& box : queued_) {
        if (box->element == window) return box.get();
    }
    if (inFlight_) {
        for (const auto& box : inFlight_->moves()) {
            if (box->element == window) return box.get();
        }
    }
    return nullptr;
}

void FrameAnimator::whenLanded(std::vector<port::AxElement> windows, double limit,
                               std::function<void(std::vector<Landing>)> done) {
    Waiter waiter;
    waiter.id = nextWaiter_++;
    for (const port::AxElement window : windows) {
        Landing landing;
        landing.window = window;
        const MoveBox* box = underWay(window);
        landing.target = box ? box->to : client_.frameOf(window).value_or(Frame{});
        waiter.landings.push_back(landing);
    }
    waiter.done = std::move(done);
    waiter.deadline = ports_.mainLoop.postAfter(limit, [self = Self(self_), id = waiter.id] {
        if (auto alive = self.lock()) (*alive)->readBack(id);
    });
    waiters_.push_back(std::move(waiter));
    // On a later turn: a move asked for in this one is still to be flushed, and `done` never
    // runs inside its caller.
    if (readBackPosted_) return;
    readBackPosted_ = true;
    ports_.mainLoop.post([self = Self(self_)] {
        if (auto alive = self.lock()) {
            (*alive)->readBackPosted_ = false;
            (*alive)->readBack();
        }
    });
}

void FrameAnimator::readBack(std::optional<std::uint64_t> expired) {
    std::vector<Waiter> told;
    bool again = false;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        const bool expiredNow = expired == it->id;
        const bool written = std::none_of(it->landings.begin(), it->landings.end(),
                                          [&](const Landing& landing) { return underWay(landing.window); });
        if (!written && !expiredNow) {
            ++it;
            continue;
        }
        for (Landing& landing : it->landings) landing = readLanding(landing);
        const bool settled = std::all_of(it->landings.begin(), it->landings.end(),
                                         [](const Landing& landing) { return landing.landed || !landing.frame; });
        if (!settled && !expiredNow) {
            // Written, but the window manager has not put it there yet.
            again = true;
            ++it;
            continue;
        }
        it->deadline->cancel();
        told.push_back(std::move(*it));
        it = waiters_.erase(it);
    }
    if (again && !readBackPosted_) {
        readBackPosted_ = true;
        ports_.mainLoop.postAfter(readBackPoll, [self = Self(self_)] {
            if (auto alive = self.lock()) {
                (*alive)->readBackPosted_ = false;
                (*alive)->readBack();
            }
        });
    }
    // After the bookkeeping: a caller may ask for more moves or waits from here.
    for (Waiter& waiter : told) waiter.done(std::move(waiter.landings));
}

Landing FrameAnimator::readLanding(Landing landing) {
    landing.frame = client_.frameOf(landing.window);
    landing.landed = landing.frame && arrived(*landing.frame, landing.target, client_.sizeHints(landing.window));
    return landing;
}

}  // namespace qb
