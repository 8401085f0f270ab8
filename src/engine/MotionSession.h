// One batch of window moves being written by the motion workers: the frames of a step, the
// final frames, and switching each application's enhanced interface off and back. The frame
// writer decides when a step runs; this writes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/tile/Frame.h"
#include "core/tile/TileMotion.h"
#include "engine/AccessibilityClient.h"
#include "engine/MotionGate.h"
#include "platform/ports/Ports.h"

namespace qb {

// One window's move, shared by the main thread (which builds it) and the workers.
struct MoveBox {
    port::AxElement element;
    std::int32_t pid = 0;
    Frame from;  // the frame when the move was asked for
    Frame to;
    AxisWrite order = AxisWrite::positionThenSize;
    bool animate = false;
    // No frame written has its top edge above this (the work area's top of the target's
    // screen), the glide's steps included.
    std::optional<double> top;
    // Set once one write of this window took longer than TileMotion::slowWrite: from then on
    // it gets only its final frame. Written by the one worker that owns the window's
    // application group.
    std::atomic<bool> slow = false;
};

class MotionSession {
public:
    MotionSession(std::uint64_t token, std::vector<std::shared_ptr<MoveBox>> moves, std::shared_ptr<MotionGate> gate,
                  const port::Ports& ports)
        : token_(token), moves_(std::move(moves)), gate_(std::move(gate)), ports_(ports), client_(ports) {}

    std::uint64_t token() const { return token_; }
    const std::vector<std::shared_ptr<MoveBox>>& moves() const { return moves_; }

    // Worker. Writes the frames at `progress` (0..1): one worker iteration per application,
    // in parallel; each application's windows one after the other in batch order. Below 1,
    // slow windows are skipped; at 1 every window gets exactly its target.
    void apply(double progress);

    // Worker. For each application of the batch: remembers its enhanced-interface setting
    // (the first one seen since the last finish wins) and switches it off.
    void suspendEnhanced();

    // Worker. Final frames, then every remembered setting (this batch's and any superseded
    // batch's) is restored; applications whose setting was unreadable stay off.
    void finish();

private:
    std::uint64_t token_;
    std::vector<std::shared_ptr<MoveBox>> moves_;
    std::shared_ptr<MotionGate> gate_;
    port::Ports ports_;
    AccessibilityClient client_;
};

}  // namespace qb
