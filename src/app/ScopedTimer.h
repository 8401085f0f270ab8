// Owns a main-loop timer: resetting or destroying the owner invalidates the timer, so a
// repeating timer never outlives the object whose work it does.
#pragma once

#include <memory>
#include <utility>

#include "platform/ports/Task.h"

namespace qb {

class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ~ScopedTimer() { reset(); }

    void reset(std::shared_ptr<port::TimerHandle> timer = nullptr) {
        if (timer_) timer_->invalidate();
        timer_ = std::move(timer);
    }
    explicit operator bool() const { return timer_ != nullptr; }

private:
    std::shared_ptr<port::TimerHandle> timer_;
};

}  // namespace qb
