// One tray app per user and display: the first start holds a lock and listens for messages;
// a later start finds the lock taken, asks the running app to show Settings and goes away.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace qb::tray {

class SingleInstance {
public:
    // `folder` holds the lock file; `key` names the user's display (e.g. ":0").
    SingleInstance(std::string folder, std::string key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the one app: the lock is held until destruction and
    // `onShowSettings` runs (on the Qt thread) whenever a later start asks. False when
    // another app holds it; that app has then been asked to show Settings (best effort).
    bool claim(std::function<void()> onShowSettings);

    // The lock file's path and the local socket's name, derived from folder, uid and key.
    const std::string& lockPath() const { return lockPath_; }
    const std::string& serverName() const { return serverName_; }

private:
    std::string lockPath_;
    std::string serverName_;
    int lockFD_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qb::tray
