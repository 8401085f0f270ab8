// Captured log lines.
#include "platform/sim/SimLog.h"

namespace qb::sim {

// Picks the captured entries whose category matches exactly and copies out their texts in logging
// order.
std::vector<std::string> SimLog::lines(std::string_view category) const {
    std::vector<std::string> out;
    for (const auto& entry : lines_) {
        if (entry.category == category) out.push_back(entry.line);
    }
    return out;
}

}  // namespace qb::sim
