// The user's actions in a web app's windows, as a browser counts them (transient activation):
// each press of a mouse button (the second of a double click too), a touch, or a key other than
// a modifier alone or Escape; a held key acts once, its repeats do not. Counts them and keeps
// when the last was; whatever a page may do once per action (hand a link to
// another program, give a new window the keyboard, save a file) spends the latest with take().
#pragma once

#include <chrono>
#include <cstdint>

class QEvent;

namespace qb::webhost {

class UserActions {
public:
    using Clock = std::chrono::steady_clock;
    // How long a user action counts, as a browser keeps one.
    static constexpr std::chrono::milliseconds lifespan{5000};

    // Whether an event a widget received is such an action. A held key's repeats that Qt did
    // not mark are told by KeyRepeats.
    static bool counts(const QEvent& event);

    void acted(Clock::time_point at = Clock::now()) {
        ++count_;
        last_ = at;
    }
    // Actions so far, and when the last was (the clock's epoch before any).
    std::uint64_t count() const { return count_; }
    Clock::time_point last() const { return last_; }
    // Whether there was one no longer ago than an action lasts.
    bool fresh() const { return count_ > 0 && Clock::now() - last_ <= lifespan; }
    // Whether the last action is fresh and `spent` (the action one purpose used last) has not
    // used it yet; it has then.
    bool take(std::uint64_t& spent) const {
        if (!fresh() || spent == count_) return false;
        spent = count_;
        return true;
    }

private:
    std::uint64_t count_ = 0;
    Clock::time_point last_{};
};

}  // namespace qb::webhost
