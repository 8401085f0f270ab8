// The press/release latch; see ChordLatch.h.
#include "core/query/ChordLatch.h"

namespace qb {

std::string_view rawValue(ChordDecision decision) {
    switch (decision) {
        case ChordDecision::hold: return "hold";
        case ChordDecision::run: return "run";
        case ChordDecision::runAndRearm: return "runAndRearm";
        case ChordDecision::ignore: return "ignore";
    }
    return "";
}

ChordDecision ChordLatch::receive(std::uint32_t id, ChordSignal signal) {
    if (signal == ChordSignal::press) {
        // A second press without a release: the release was lost or the key repeats.
        if (held.count(id) > 0) return ChordDecision::runAndRearm;
        held.insert(id);
        return ChordDecision::hold;
    }
    return held.erase(id) > 0 ? ChordDecision::run : ChordDecision::ignore;
}

bool ChordLatch::releaseMissed(std::uint32_t id) { return held.erase(id) > 0; }

}  // namespace qb
