// Folder watches on Linux inotify, delivered through the Qt event loop of the thread that
// made them (the main thread, for the app).
#pragma once

#include <memory>
#include <string>

#include "platform/ports/FileWatchPort.h"
#include "platform/ports/MainLoop.h"

namespace qb::qt {

class QtFileWatch : public port::FileWatchPort {
public:
    explicit QtFileWatch(port::MainLoop& mainLoop) : mainLoop_(mainLoop) {}

    // One inotify instance per watch: the entry's changes are read and coalesced, and the
    // callback is posted once per readable batch that names the entry.
    std::unique_ptr<port::FolderWatch> watchEntry(const std::string& folder, const std::string& name,
                                                  port::Task changed) override;

private:
    port::MainLoop& mainLoop_;
};

}  // namespace qb::qt
