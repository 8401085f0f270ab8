// The simulated folder watch.
#include "platform/sim/SimFileWatch.h"

#include <algorithm>

namespace qb::sim {

namespace {
// Ties each watch's life to the token inside the handle given to the caller. The registry keeps
// only a weak reference to that token, so destroying the handle ends the watch without a call back
// into the registry. A touch prunes dead entries, then posts the matching callbacks to the main
// loop.
struct Handle final : port::FolderWatch {
    std::shared_ptr<int> token = std::make_shared<int>(0);
};
}  // namespace

std::unique_ptr<port::FolderWatch> SimFileWatch::watchEntry(const std::string& folder, const std::string& name,
                                                            port::Task changed) {
    if (refuse) return nullptr;
    auto handle = std::make_unique<Handle>();
    entries_.push_back({folder, name, std::make_shared<port::Task>(std::move(changed)), handle->token});
    return handle;
}

int SimFileWatch::touch(const std::string& folder, const std::string& name) {
    std::erase_if(entries_, [](const Entry& entry) { return entry.alive.expired(); });
    int count = 0;
    for (const auto& entry : entries_) {
        if (entry.folder != folder || entry.name != name) continue;
        ++count;
        // Liveness is tested again when the task runs, so a handle destroyed after the touch still
        // silences its callback.
        mainLoop_.post([changed = entry.changed, alive = entry.alive] {
            if (!alive.expired()) (*changed)();
        });
    }
    return count;
}

std::vector<std::string> SimFileWatch::watched() const {
    std::vector<std::string> out;
    for (const auto& entry : entries_) {
        if (!entry.alive.expired()) out.push_back(entry.folder + "|" + entry.name);
    }
    return out;
}

}  // namespace qb::sim
