// SIGTERM, SIGINT and SIGHUP end the app the same way as the menu's Quit: on the Qt thread,
// through the normal shut-down, never inside the signal handler.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qb::tray {

class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qb::tray
