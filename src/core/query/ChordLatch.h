// Pairs the press and release of each global hot key so a chord acts once, on release, and a
// held or repeating key is recognised. The hot-key centre owns one latch for the app's lifetime.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

namespace qb {

// The edge of a hot-key event.
enum class ChordSignal { press, release };

// What the hot-key centre does with an event.
enum class ChordDecision {
    hold,         // a first press: wait for the release
    run,          // the release of a held hot key: perform its action
    runAndRearm,  // a press while already held (lost release or key repeat): perform and register again
    ignore,       // a release of a hot key that was not held
};

// "hold", "run", "runAndRearm", "ignore".
std::string_view rawValue(ChordDecision decision);

struct ChordLatch {
    std::set<std::uint32_t> held;  // hot-key ids pressed and not yet released

    ChordDecision receive(std::uint32_t id, ChordSignal signal);
    // Forgets `id`; true when it was held (its release never came).
    bool releaseMissed(std::uint32_t id);

    friend bool operator==(const ChordLatch&, const ChordLatch&) = default;
};

}  // namespace qb
