// Batching, the display-clock ticks and the worker steps of window moves.
#include "engine/FrameAnimator.h"

#include <algorithm>
#include <utility>

namespace qb {

namespace {

using Self = std::weak_ptr<FrameAnimator*>;

// Writes a batch's final frames once the busy flag is free, unless a newer batch came first.
// Taking the flag keeps it from overlapping an animation step: two quick moves land in
// order, and a finish never restores a setting while another step is switching it off.
void writeAtOnce(std::shared_ptr<MotionGate> gate, std::shared_ptr<MotionSession> session, port::WorkerPool& workers) {
    bool superseded = false;
    if (!gate->tryTakeBusy(session->token(), superseded)) {
        if (superseded) return;
        workers.postAfter(FrameAnimator::busyPoll, [gate = std::move(gate), session = std::move(session), &workers] {
            writeAtOnce(gate, session, workers);
        });
        return;
    }
    session->finish();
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

    const std::uint64_t token = gate_->beginBatch();
    auto session = std::make_shared<MotionSession>(token, std::move(batch), gate_, ports_);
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
    ports_.workers.post([gate = gate_, session = std::move(session), &workers = ports_.workers] {
        writeAtOnce(gate, session, workers);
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

void FrameAnimator::finished(std::uint64_t token) {
    if (!gate_->isCurrent(token)) return;
    clock_.stop();
    session_.reset();
    started_.reset();
}

}  // namespace qb
