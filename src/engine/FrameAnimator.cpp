// Batching, the display-clock ticks and the worker steps of window moves.
#include "engine/FrameAnimator.h"

#include <algorithm>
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
}

}  // namespace qb
