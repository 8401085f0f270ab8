// Change notices for one named entry of a folder. Watching the folder rather than the file
// keeps the watch alive across atomic replaces, deletes and re-creates of the file.
#pragma once

#include <memory>
#include <string>

#include "platform/ports/Task.h"

namespace qb::port {

// Watching stops when the handle is destroyed.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
};

class FileWatchPort {
public:
    virtual ~FileWatchPort() = default;

    // Calls `changed` on the main thread, on a later turn, after the entry `name` of `folder`
    // was written, created, replaced or removed; several changes close together may give one
    // call. A folder deleted or moved away and made again at its path is watched again (one
    // call when it comes back). Nothing (no watch) when the folder cannot be watched, e.g.
    // when it does not exist.
    virtual std::unique_ptr<FolderWatch> watchEntry(const std::string& folder, const std::string& name,
                                                    Task changed) = 0;
};

}  // namespace qb::port
