// inotify on the folder, filtered by the entry's name: an editor's save-by-rename, a delete
// and a later re-create are all seen, which a watch on the file's first inode would miss.
#include "platform/qt/QtFileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/qt/QtFdWatch.h"

namespace qb::qt {

namespace {

constexpr std::uint32_t entryEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

class InotifyWatch final : public port::FolderWatch {
public:
    InotifyWatch(int fd, std::string name, port::MainLoop& mainLoop, port::Task changed)
        : fd_(fd), name_(std::move(name)), mainLoop_(mainLoop),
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
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0 && name_ == event->name) ours = true;
                // The folder itself went away: nothing more will come, but the entry is gone too.
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) ours = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (!ours) return;
        // Posted, so the callback never runs inside the notifier and may drop this watch.
        mainLoop_.post([changed = changed_, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) (*changed)();
        });
    }

    int fd_;
    std::string name_;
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
    if (::inotify_add_watch(fd, folder.c_str(), entryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyWatch>(fd, name, mainLoop_, std::move(changed));
}

}  // namespace qb::qt
