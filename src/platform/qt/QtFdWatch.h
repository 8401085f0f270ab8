// Calls a function whenever a file descriptor is readable, from the Qt event loop of the
// thread that made the watch. Generic: the X connection and the key tap hook their
// descriptors up with it.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qb::qt {

class QtFdWatch {
public:
    // Starts watching at once. The descriptor is not owned and must stay open while the watch
    // exists. The watch is level-triggered: the function is called again while data is left,
    // so it should read everything that is waiting. Create and destroy it on one thread (the
    // main thread, for the app), never destroy it from inside its own function.
    QtFdWatch(int fd, std::function<void()> onReadable);
    ~QtFdWatch();

    QtFdWatch(const QtFdWatch&) = delete;
    QtFdWatch& operator=(const QtFdWatch&) = delete;

    // Pauses or resumes the calls; a watch may be paused from inside its own function.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    int fd() const { return fd_; }

private:
    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qb::qt
