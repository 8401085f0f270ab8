// One tray app per user and display: the first start holds a lock and listens for messages;
// a later start finds the lock taken, asks the running app to show Settings and goes away. A
// lock that cannot be made at all (a read-only home) is no sign of another app: it is a
// failure the program reports.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace qb::tray {

class SingleInstance {
public:
    // `folder` holds the lock file: the control socket's folder, made private as the socket
    // server makes it (SocketFolder). `key` names the user's display (e.g. ":0").
    SingleInstance(std::string folder, std::string key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Claim {
        ours,     // this process is the one app
        another,  // another app holds the lock; it has been asked to show Settings (best effort)
        failed,   // no lock could be made or opened; failure() says why
    };

    // ours: the lock is held until destruction and `onShowSettings` runs (on the Qt thread)
    // whenever a later start asks. An existing lock file that cannot be opened for writing (a
    // read-only home) is locked through a read-only descriptor.
    Claim claim(std::function<void()> onShowSettings);

    // After a failed claim, one sentence for the user: "Quillbay could not start: it could not
    // create its lock file <path> (<reason>)."
    const std::string& failure() const { return failure_; }

    // The lock file's path and the local socket's name, derived from folder, uid and key.
    const std::string& lockPath() const { return lockPath_; }
    const std::string& serverName() const { return serverName_; }

private:
    Claim fail(int error);
    void askToShowSettings();

    std::string folder_;
    std::string lockPath_;
    std::string serverName_;
    std::string failure_;
    int lockFD_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qb::tray
