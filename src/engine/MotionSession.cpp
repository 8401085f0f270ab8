// Writing a batch's frames and guarding each application's enhanced interface meanwhile.
#include "engine/MotionSession.h"

#include <algorithm>
#include <utility>

#include "platform/ports/AxNames.h"

namespace qb {

namespace {

std::vector<std::int32_t> distinctPids(const std::vector<std::shared_ptr<MoveBox>>& moves) {
    std::vector<std::int32_t> pids;
    for (const auto& box : moves) {
        // A linear search keeps the pids in order of first appearance.
        if (std::find(pids.begin(), pids.end(), box->pid) == pids.end()) pids.push_back(box->pid);
    }
    return pids;
}

}  // namespace

void MotionSession::apply(double progress) {
    // Moves for pids 7, 9, 7 become two groups, the first holding two boxes. No two iterations
    // therefore write to the same application or touch the same box.
    std::vector<std::pair<std::int32_t, std::vector<MoveBox*>>> groups;
    for (const auto& box : moves_) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == box->pid; });
        if (group == groups.end()) {
            groups.push_back({box->pid, {}});
            group = std::prev(groups.end());
        }
        group->second.push_back(box.get());
    }
    if (groups.empty()) return;

    const bool final = progress >= 1;
    ports_.workers.concurrentPerform(groups.size(), [&](std::size_t index) {
        for (MoveBox* box : groups[index].second) {
            if (box->slow && !final) continue;
            Frame frame = final ? box->to : TileMotion::frame(box->from, box->to, progress);
            // In top-left space a smaller y is higher: with top 25, a frame at y 10 is written at
            // 25. The final frame is held to this limit too.
            if (box->top && frame.y < *box->top) frame.y = *box->top;
            const double before = ports_.clock.now();
            client_.setFrame(box->element, frame, box->order);
            if (ports_.clock.now() - before > TileMotion::slowWrite) box->slow = true;
        }
    });
}

void MotionSession::suspendEnhanced() {
    auto& access = ports_.accessibility;
    for (std::int32_t pid : distinctPids(moves_)) {
        const port::AxElement app = access.application(pid);
        MotionGate::Remembered setting;
        port::AxValue value;
        if (access.copyAttribute(app, port::ax::enhancedUserInterface, value) == port::AxError::success) {
            if (auto number = port::axNumber(value)) setting.wasOn = *number != 0;
        }
        // Switched off even when the read failed: the setting may still be there, unreadable.
        access.setAttribute(app, port::ax::enhancedUserInterface, false);
        gate_->remember(pid, setting);
    }
}

// The enhanced interface goes off again first, so this also works for a batch that was never
// suspended; repeating it is harmless because the gate keeps the first setting. The restore comes
// last, after the final frames are written.
void MotionSession::finish() {
    suspendEnhanced();
    apply(1);
    auto& access = ports_.accessibility;
    // Taking the settings empties the gate, so the next batch records them afresh. The pids can
    // include applications that have no window in this batch.
    for (const auto& [pid, setting] : gate_->takeRemembrances()) {
        // This tests whether a value was read, not what it was: a setting read as off passes and
        // is written back as off.
        if (!setting.wasOn) continue;
        access.setAttribute(access.application(pid), port::ax::enhancedUserInterface, *setting.wasOn);
    }
}

}  // namespace qb
