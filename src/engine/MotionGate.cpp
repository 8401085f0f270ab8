// Every field behind one lock, each operation one short critical section.
#include "engine/MotionGate.h"

#include <utility>

namespace qb {

std::uint64_t MotionGate::beginBatch() {
    std::lock_guard guard(lock_);
    // Older tokens go stale at once: if batch 4 is being written and this makes the number 5,
    // isCurrent(4) is false from here on.
    ++generation_;
    finishAfter_ = false;
    return generation_;
}

bool MotionGate::isCurrent(std::uint64_t token) const {
    std::lock_guard guard(lock_);
    return generation_ == token;
}

bool MotionGate::tryTakeBusy() {
    std::lock_guard guard(lock_);
    if (busy_) return false;
    busy_ = true;
    return true;
}

bool MotionGate::tryTakeBusy(std::uint64_t token, bool& superseded) {
    std::lock_guard guard(lock_);
    // Compared under the same lock that sets busy, so no beginBatch() can fall between the check
    // and the taking. When both refusals apply, superseded is true.
    superseded = generation_ != token;
    if (superseded || busy_) return false;
    busy_ = true;
    return true;
}

void MotionGate::releaseBusy() {
    std::lock_guard guard(lock_);
    busy_ = false;
}

void MotionGate::setFinishAfter() {
    std::lock_guard guard(lock_);
    finishAfter_ = true;
}

bool MotionGate::takeFinishAfter() {
    std::lock_guard guard(lock_);
    return std::exchange(finishAfter_, false);
}

void MotionGate::remember(std::int32_t pid, Remembered setting) {
    std::lock_guard guard(lock_);
    // try_emplace matters when batches overlap: the second one reads a setting already switched
    // off, and storing that would lose the user's own.
    remembered_.try_emplace(pid, setting);
}

std::map<std::int32_t, MotionGate::Remembered> MotionGate::takeRemembrances() {
    std::lock_guard guard(lock_);
    return std::exchange(remembered_, {});
}

}  // namespace qb
