// Folder watches of the simulated desktop: tests announce a change with `touch`, and the
// callbacks of the matching watches run on the simulated main loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ports/FileWatchPort.h"
#include "platform/ports/MainLoop.h"

namespace qb::sim {

class SimFileWatch : public port::FileWatchPort {
public:
    explicit SimFileWatch(port::MainLoop& mainLoop) : mainLoop_(mainLoop) {}

    std::unique_ptr<port::FolderWatch> watchEntry(const std::string& folder, const std::string& name,
                                                  port::Task changed) override;

    // Posts the callback of every live watch of this entry; returns how many there were.
    int touch(const std::string& folder, const std::string& name);
    // The live watches as "folder|name", in the order they were made.
    std::vector<std::string> watched() const;
    // When set, watchEntry refuses (as for a folder that cannot be watched).
    bool refuse = false;

private:
    struct Entry {
        std::string folder;
        std::string name;
        std::shared_ptr<port::Task> changed;
        std::weak_ptr<void> alive;
    };
    port::MainLoop& mainLoop_;
    std::vector<Entry> entries_;
};

}  // namespace qb::sim
