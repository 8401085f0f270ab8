// Folder stamps are the folders' modification times: adding, removing or renaming an entry
// changes them, which is how applications get installed. A stamp only a moment old may be
// shared by a change still to come within the file system's clock tick, so such a list is
// read again on the next call.
#include "core/appid/AppCatalogue.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"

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

bool sameStamps(const std::vector<std::timespec>& a, const std::vector<std::timespec>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const std::timespec& x, const std::timespec& y) {
        return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
    });
}


std::vector<InstalledApp> readFolders(const std::vector<std::string>& folders) {
    std::vector<InstalledApp> apps;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        if (error) continue;
        std::vector<fs::path> files;
        for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) break;
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // The id is the path below the folder with "/" turned into "-".
            std::string id = file.lexically_relative(folder).replace_extension().string();
            if (id.empty()) continue;
            std::replace(id.begin(), id.end(), '/', '-');
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;  // an earlier folder wins
            seen.push_back(id);
            if (auto app = DesktopEntryFile::read(file.string(), id)) apps.push_back(std::move(*app));
        }
    }
    return apps;
}

}  // namespace

AppCatalogue::AppCatalogue(std::vector<std::string> folders) : folders_(std::move(folders)) {}

AppCatalogue::AppCatalogue(std::vector<std::string> folders, Watched) : folders_(std::move(folders)), watched_(true) {}

AppCatalogue::~AppCatalogue() = default;

std::vector<std::string> AppCatalogue::applicationFolders(const UserFolders& folders) {
    std::vector<std::string> result;
    if (!folders.dataHome.empty()) result.push_back(joined(folders.dataHome, "applications"));
    for (const std::string& dir : folders.dataDirs) result.push_back(joined(dir, "applications"));
    return result;
}

std::shared_ptr<const std::vector<InstalledApp>> AppCatalogue::installed() {
    const std::lock_guard guard(lock_);
    if (watched_) {
        // The watch starts before the read, so a change during the read is seen next time.
        if (!changes_) changes_ = std::make_unique<FolderChanges>(folders_);
        if (!changes_->changed() && apps_) return apps_;
        apps_ = std::make_shared<const std::vector<InstalledApp>>(readFolders(folders_));
        return apps_;
    }
    std::vector<std::timespec> now;
    now.reserve(folders_.size());
    for (const std::string& folder : folders_) now.push_back(stamp(folder));
    if (apps_ && !racy_ && sameStamps(now, stamps_)) return apps_;
    std::timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    racy_ = std::any_of(now.begin(), now.end(), [&](const std::timespec& s) { return s.tv_sec + 1 >= clock.tv_sec; });
    stamps_ = std::move(now);
    apps_ = std::make_shared<const std::vector<InstalledApp>>(readFolders(folders_));
    return apps_;
}

void AppCatalogue::setFolders(std::vector<std::string> folders) {
    const std::lock_guard guard(lock_);
    folders_ = std::move(folders);
    changes_.reset();
    apps_.reset();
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
    const auto apps = installed();
    for (const InstalledApp& app : *apps) {
        if (app.id == id) return app;
    }
    return std::nullopt;
}

}  // namespace qb
