// inotify on the folder, filtered by the entry's name: an editor's save-by-rename, a delete
// and a later re-create are all seen, which a watch on the file's first inode would miss.
// When the folder itself goes (deleted, or moved away), the nearest folder above it that still
// exists is watched instead until the path is made again; then the folder is watched again and
// the entry reported, since it may have been written before the new watch was in place.
#include "platform/qt/QtFileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "platform/qt/QtFdWatch.h"

namespace qb::qt {

namespace {

constexpr std::uint32_t entryEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
constexpr std::uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// What ends a watch: the folder deleted or moved, or the kernel dropping the watch.
constexpr std::uint32_t endEvents = selfEvents | IN_IGNORED;
// Deep enough for any home folder; a path that keeps changing under us gives up for this turn.
constexpr int armAttempts = 64;

class InotifyWatch final : public port::FolderWatch {
public:
    InotifyWatch(int fd, int folderWatch, std::string folder, std::string name, port::MainLoop& mainLoop,
                 port::Task changed)
        : fd_(fd), folderWatch_(folderWatch), folder_(std::move(folder)), name_(std::move(name)), mainLoop_(mainLoop),
          changed_(std::make_shared<port::Task>(std::move(changed))),
          alive_(std::make_shared<int>(0)) {
        notifier_ = std::make_unique<QtFdWatch>(fd_, [this] { drain(); });
    }
    ~InotifyWatch() override {
        notifier_.reset();
        ::close(fd_);
    }

private:
    void drain() {
        alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
        bool ours = false;
        bool folderGone = false;
        bool pathMoved = false;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (folderWatch_ >= 0 && event->wd == folderWatch_) {
                    if (event->len > 0 && name_ == event->name) ours = true;
                    // The folder itself went away, and the entry with it.
                    if (event->mask & endEvents) folderGone = ours = true;
                } else if (aboveWatch_ >= 0 && event->wd == aboveWatch_) {
                    if ((event->len > 0 && next_ == event->name) || (event->mask & endEvents)) pathMoved = true;
                }
            }
        }
        if (folderGone) {
            // A moved folder keeps its watch: dropped, so the path is what counts.
            ::inotify_rm_watch(fd_, folderWatch_);
            folderWatch_ = -1;
        }
        if (folderGone || pathMoved) {
            arm();
            if (pathMoved && folderWatch_ >= 0) ours = true;
        }
        if (!ours) return;
        // Posted, so the callback never runs inside the notifier and may drop this watch.
        mainLoop_.post([changed = changed_, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) (*changed)();
        });
    }

    // Watches the folder when it exists, else the nearest existing folder above it for the
    // next part of the path to appear.
    void arm() {
        namespace fs = std::filesystem;
        for (int attempt = 0; attempt < armAttempts; ++attempt) {
            const int folder = ::inotify_add_watch(fd_, folder_.c_str(), entryEvents | selfEvents | IN_ONLYDIR);
            if (folder >= 0) {
                folderWatch_ = folder;
                dropAbove();
                return;
            }
            fs::path below = fs::path(folder_);
            fs::path above = below.parent_path();
            int watch = -1;
            while (!above.empty()) {
                watch = ::inotify_add_watch(fd_, above.c_str(), IN_CREATE | IN_MOVED_TO | selfEvents | IN_ONLYDIR);
                if (watch >= 0 || above == above.parent_path()) break;
                below = above;
                above = above.parent_path();
            }
            if (watch < 0) return;  // nothing left to watch: the watch ends here
            if (aboveWatch_ >= 0 && aboveWatch_ != watch) ::inotify_rm_watch(fd_, aboveWatch_);
            aboveWatch_ = watch;
            next_ = below.filename().string();
            // Made between the failed look and the new watch: go down again now.
            std::error_code error;
            if (!fs::is_directory(below, error)) return;
        }
    }

    void dropAbove() {
        if (aboveWatch_ >= 0) ::inotify_rm_watch(fd_, aboveWatch_);
        aboveWatch_ = -1;
        next_.clear();
    }

    int fd_;
    int folderWatch_;
    int aboveWatch_ = -1;
    std::string folder_;
    std::string name_;
    std::string next_;  // the part of the folder's path the watch above waits for
    port::MainLoop& mainLoop_;
    std::shared_ptr<port::Task> changed_;
    std::shared_ptr<int> alive_;
    std::unique_ptr<QtFdWatch> notifier_;
};

}  // namespace

std::unique_ptr<port::FolderWatch> QtFileWatch::watchEntry(const std::string& folder, const std::string& name,
                                                           port::Task changed) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    const int watch = ::inotify_add_watch(fd, folder.c_str(), entryEvents | selfEvents | IN_ONLYDIR);
    if (watch < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyWatch>(fd, watch, folder, name, mainLoop_, std::move(changed));
}

}  // namespace qb::qt
