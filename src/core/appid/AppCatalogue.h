// The installed applications: every application entry in the XDG applications folders, read
// again when a folder changes. Shared by the tray app's window backend and launcher and by
// the command-line tool, which resolve app names against it. Thread-safe.
#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/appid/AppDirectory.h"
#include "core/appid/FolderChanges.h"
#include "core/appid/InstalledApp.h"
#include "core/appid/WindowIdentity.h"
#include "core/paths/UserFolders.h"

namespace qb {

class AppCatalogue : public AppDirectory {
public:
    // Reads exactly these folders, first folder first (an id found earlier hides later files
    // of the same id); no folders means no applications.
    explicit AppCatalogue(std::vector<std::string> folders);
    // How a long-running program learns of changes: the folders are watched (FolderChanges)
    // and read again only after one, with no look at the disk in between.
    struct Watched {};
    AppCatalogue(std::vector<std::string> folders, Watched);
    ~AppCatalogue() override;

    // Where desktop files live: the user's data folder, then each system data folder, each +
    // "/applications".
    static std::vector<std::string> applicationFolders(const UserFolders& folders);

    // The applications in folder order, files of a folder in name order. The folders are
    // looked at again on each call (one stat each, or the watch's one read when watched); a
    // folder that changed is listed again, and of its entries only those whose file changed
    // (or changed too recently to tell) are read again. The list handed out never changes, and
    // stays the one handed out while no entry changed.
    std::shared_ptr<const std::vector<InstalledApp>> installed() override;
    // AppIds::of(window, *apps) for `apps`, a list installed() handed out: worked out once per
    // identity while the list stays the one in force, as a census asks it of every window.
    std::string appIdOf(const WindowIdentity& window, const std::shared_ptr<const std::vector<InstalledApp>>& apps);

    // The entry with exactly this id.
    std::optional<InstalledApp> byId(std::string_view id);

    // Reads these folders from now on.
    void setFolders(std::vector<std::string> folders);

    // How many entry files have been read so far: what the reading has cost.
    std::size_t entriesRead();

private:
    // What the last listing of a folder found, file by file (AppCatalogue.cpp).
    struct Folder;
    // A list of applications with its ids looked up.
    struct Index;
    // Brings the list up to date with the folders; lock_ is held.
    void refresh();
    // Lists folder `i` again, reading the entries that changed; true when the applications it
    // gives changed.
    bool relist(std::size_t i);
    // The list of the folders as last listed.
    void index();

    std::vector<std::string> folders_;
    bool watched_ = false;
    std::unique_ptr<FolderChanges> changes_;  // watched: made for folders_ on first use
    std::vector<std::timespec> stamps_;
    std::vector<Folder> read_;  // one per folder
    std::shared_ptr<const Index> index_;
    std::shared_ptr<const std::vector<InstalledApp>> apps_;  // index_'s list
    bool racy_ = false;  // a stamp was too recent to trust: read again next time
    std::size_t entriesRead_ = 0;
    std::mutex lock_;
    // appIdOf's answers for the list `memoFor_`, by identity.
    std::shared_ptr<const std::vector<InstalledApp>> memoFor_;
    std::unordered_map<std::string, std::string> memo_;
    std::mutex memoLock_;
};

}  // namespace qb
