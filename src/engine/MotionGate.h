// The state the frame writer shares between the main thread and its motion workers: the batch
// generation, the busy flag of the one step in flight, the finish-after flag and the
// enhanced-interface settings applications had before the engine switched them off.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace qb {

class MotionGate {
public:
    // An application's "AXEnhancedUserInterface" before the first switch-off; nullopt when it
    // did not read as a number (it is then left off).
    struct Remembered {
        std::optional<bool> wasOn;
        friend bool operator==(const Remembered&, const Remembered&) = default;
    };

    // Raises the generation (superseding every batch in flight), clears finish-after, and
    // returns the new generation as the batch's token.
    std::uint64_t beginBatch();

    bool isCurrent(std::uint64_t token) const;

    // Sets busy when it was clear; false when a step is already in flight.
    bool tryTakeBusy();
    // Sets busy only when it was clear and the token is still current: false with busy
    // untouched otherwise. `superseded` tells the two refusals apart.
    bool tryTakeBusy(std::uint64_t token, bool& superseded);
    void releaseBusy();

    void setFinishAfter();
    // Returns the finish-after flag and clears it.
    bool takeFinishAfter();

    // Keeps the first setting seen for a pid; a later one never overwrites it.
    void remember(std::int32_t pid, Remembered setting);
    // Returns every remembered setting and forgets them.
    std::map<std::int32_t, Remembered> takeRemembrances();

private:
    // Never held across a window write or a wait.
    mutable std::mutex lock_;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    bool finishAfter_ = false;
    std::map<std::int32_t, Remembered> remembered_;
};

}  // namespace qb
