// Folder stamps are the folders' modification times: adding, removing or renaming an entry
// changes them, which is how applications get installed. A stamp only a moment old may be
// shared by a change still to come within the file system's clock tick, so such a list is
// read again on the next call. The same holds for each entry's own stamp when its folder is
// listed again: an entry is read again only when its stamp changed, or was too recent to tell.
#include "core/appid/AppCatalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"
#include "core/appid/FolderItems.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

std::string joined(std::string folder, std::string_view name) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += name;
    return folder;
}

std::timespec stamp(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return {};
    return info.st_mtim;
}

bool sameTime(const std::timespec& a, const std::timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::time_t wallClock() {
    std::timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    return clock.tv_sec;
}

// A time within the file system's clock tick of `now`, or later.
bool recent(const std::timespec& time, std::time_t now) { return time.tv_sec + 1 >= now; }

// What tells an entry's change without reading it: its file (a replacement is another file),
// size and times. Zero when it cannot be looked at.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    std::timespec changed{};
    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified) &&
               sameTime(a.changed, b.changed);
    }
};

FileStamp stampOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file named "*.desktop" found below a folder.
struct Listed {
    // Its path below the folder with "\0" for "/": in that order a folder's files come before
    // a longer name that starts with the folder's name, as std::filesystem::path orders them,
    // whatever characters the names hold.
    std::string key;
    FileStamp stamp;
};

// Every file named "*.desktop" below `folder` and its folders (links to folders are not
// followed), with its stamp, in no order.
void listEntries(const std::string& folder, const std::string& below, std::vector<Listed>& out) {
    FolderItems::list(folder, [&](std::string_view name, FolderItems::Kind kind, int at) {
        std::string key = below.empty() ? std::string(name) : below + '\0' + std::string(name);
        if (name.ends_with(".desktop")) {
            struct stat info {};
            out.push_back({key, ::fstatat(at, name.data(), &info, 0) == 0 ? stampOf(info) : FileStamp{}});
        }
        if (kind == FolderItems::Kind::folder) listEntries(folder + "/" + std::string(name), key, out);
    });
}

}  // namespace

struct AppCatalogue::Folder {
    struct Entry {
        std::string key;  // Listed::key
        std::string id;
        FileStamp stamp;
        // Written within the clock tick of its reading: a later write may keep the stamp.
        bool racy = false;
        std::optional<InstalledApp> app;
    };
    // In key order, the order the list takes.
    std::vector<Entry> files;
};

struct AppCatalogue::Index {
    std::vector<InstalledApp> apps;
    std::unordered_map<std::string_view, std::size_t> byId;  // into apps
};

AppCatalogue::AppCatalogue(std::vector<std::string> folders) : folders_(std::move(folders)) {}

AppCatalogue::AppCatalogue(std::vector<std::string> folders, Watched) : folders_(std::move(folders)), watched_(true) {}

AppCatalogue::~AppCatalogue() = default;

std::vector<std::string> AppCatalogue::applicationFolders(const UserFolders& folders) {
    std::vector<std::string> result;
    if (!folders.dataHome.empty()) result.push_back(joined(folders.dataHome, "applications"));
    for (const std::string& dir : folders.dataDirs) result.push_back(joined(dir, "applications"));
    return result;
}

bool AppCatalogue::relist(std::size_t i) {
    std::string folder = folders_[i];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<Listed> listed;
    listEntries(folder, "", listed);
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.key < b.key; });
    // Both lists are in key order: one walk pairs each file with what was known of it.
    std::vector<Folder::Entry>& known = read_[i].files;
    std::vector<Folder::Entry> files;
    files.reserve(listed.size());
    bool changed = listed.size() != known.size();
    auto before = known.begin();
    const std::time_t now = wallClock();
    for (Listed& found : listed) {
        while (before != known.end() && before->key < found.key) ++before;
        const bool seen = before != known.end() && before->key == found.key;
        if (seen && !before->racy && before->stamp == found.stamp) {
            files.push_back(std::move(*before++));
            continue;
        }
        Folder::Entry& entry = files.emplace_back();
        entry.key = std::move(found.key);
        entry.stamp = found.stamp;
        entry.racy = recent(entry.stamp.modified, now);
        // The id is the path below the folder with "/" turned into "-".
        entry.id = entry.key.substr(0, entry.key.size() - std::string_view(".desktop").size());
        std::replace(entry.id.begin(), entry.id.end(), '\0', '-');
        if (!entry.id.empty()) {
            std::string path = folder + "/" + entry.key;
            std::replace(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end(), '\0', '/');
            entry.app = DesktopEntryFile::read(path, entry.id);
            ++entriesRead_;
        }
        changed = changed || !seen || before->app != entry.app;
    }
    known = std::move(files);
    return changed;
}

void AppCatalogue::index() {
    auto index = std::make_shared<Index>();
    // An id met in an earlier folder hides later files of the same id, also when its entry is
    // no application (hidden, say).
    std::unordered_set<std::string_view> seen;
    for (const Folder& folder : read_) {
        for (const Folder::Entry& entry : folder.files) {
            if (entry.id.empty() || !seen.insert(entry.id).second) continue;
            if (entry.app) index->apps.push_back(*entry.app);
        }
    }
    index->byId.reserve(index->apps.size());
    for (std::size_t i = 0; i < index->apps.size(); ++i) index->byId.emplace(index->apps[i].id, i);
    index_ = index;
    apps_ = std::shared_ptr<const std::vector<InstalledApp>>(index_, &index_->apps);
}

std::shared_ptr<const std::vector<InstalledApp>> AppCatalogue::installed() {
    const std::lock_guard guard(lock_);
    refresh();
    return apps_;
}

void AppCatalogue::refresh() {
    if (read_.size() != folders_.size()) read_.assign(folders_.size(), Folder{});
    std::vector<std::size_t> changed;
    if (watched_) {
        // The watch starts before the read, so a change during the read is seen next time.
        if (!changes_) changes_ = std::make_unique<FolderChanges>(folders_);
        changed = changes_->changed();
    } else {
        std::vector<std::timespec> now;
        now.reserve(folders_.size());
        for (const std::string& folder : folders_) now.push_back(stamp(folder));
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!apps_ || racy_ || i >= stamps_.size() || !sameTime(now[i], stamps_[i])) changed.push_back(i);
        }
        const std::time_t clock = wallClock();
        racy_ = std::any_of(now.begin(), now.end(), [&](const std::timespec& s) { return recent(s, clock); });
        stamps_ = std::move(now);
    }
    bool any = !apps_;
    for (std::size_t i : changed) any = relist(i) || any;
    if (any) index();
}

void AppCatalogue::setFolders(std::vector<std::string> folders) {
    const std::lock_guard guard(lock_);
    folders_ = std::move(folders);
    changes_.reset();
    stamps_.clear();
    read_.clear();
    index_.reset();
    apps_.reset();
}

std::size_t AppCatalogue::entriesRead() {
    const std::lock_guard guard(lock_);
    return entriesRead_;
}

std::string AppCatalogue::appIdOf(const WindowIdentity& window,
                                  const std::shared_ptr<const std::vector<InstalledApp>>& apps) {
    std::string key;
    for (const std::string* part : {&window.declared, &window.gtkApplicationId, &window.wmClass, &window.wmInstance}) {
        key += *part;
        key += '\0';
    }
    for (const std::string& program : window.programs) {
        key += program;
        key += '\0';
    }
    const std::lock_guard guard(memoLock_);
    // Windows come and go: the answers are kept for one list, and never grow without bound.
    if (memoFor_ != apps || memo_.size() > 4096) {
        memoFor_ = apps;
        memo_.clear();
    }
    auto found = memo_.find(key);
    if (found == memo_.end()) found = memo_.emplace(std::move(key), AppIds::of(window, *apps)).first;
    return found->second;
}

std::optional<InstalledApp> AppCatalogue::byId(std::string_view id) {
    std::shared_ptr<const Index> index;
    {
        // Read and taken under one lock: a change of folders in between would leave none.
        const std::lock_guard guard(lock_);
        refresh();
        index = index_;
    }
    const auto found = index->byId.find(id);
    if (found == index->byId.end()) return std::nullopt;
    return index->apps[found->second];
}

}  // namespace qb
