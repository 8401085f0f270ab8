// One tray app per home and X server: the first start holds a lock and listens for messages;
// a later start finds the lock taken, asks the running app to show Settings, waits until it
// says it did, and goes away. A lock that cannot be made at all (a read-only home), or that
// is not ours, is no sign of another app: it is a failure the program reports, as is a running
// app that never answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace qb::tray {

class SingleInstance {
public:
    struct Timing {
        int answerMs = 20000;  // how long a later start waits for the running app's answer
        int retryMs = 50;      // between tries while the running app is not listening yet
    };

    // `folder` holds the lock file and the local socket: the control socket's folder, made
    // private as the socket server makes it (SocketFolder). `display` names the user's display
    // as $DISPLAY does (":0", ":0.0", "unix:0": one X server, X11DisplayName) and `home` the
    // home folder: each pair of X server and home has its own app.
    SingleInstance(std::string folder, const std::string& display, const std::string& home);
    SingleInstance(std::string folder, const std::string& display, const std::string& home, Timing timing);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Claim {
        ours,     // this process is the one app
        another,  // another app holds the lock and has shown Settings
        failed,   // no lock, or no answer from the app that holds it; failure() says why
    };

    // ours: the lock is held until destruction and `onShowSettings` runs (on the Qt thread)
    // whenever a later start asks; the asker hears back once it has run. An existing lock file
    // that cannot be opened for writing (a read-only home) is locked through a read-only
    // descriptor. While another app holds the lock, the request is sent again until that app
    // answers, or this start takes the lock when it ends, or Timing::answerMs pass.
    Claim claim(std::function<void()> onShowSettings);

    // After a failed claim, one sentence for the user:
    //  - "Quillbay could not start: it could not create its lock file <path> (<reason>)."
    //  - "Quillbay will not use <folder>: <why>." (the folder is another user's, SocketFolder)
    //  - "Quillbay could not start: its lock file <path> belongs to another user."
    //  - "Quillbay is already running on this display but did not answer. Try again in a moment."
    const std::string& failure() const { return failure_; }

    // The lock file ("menu-<server>-<home>.lock", the X server's name (":0") with every byte
    // but [A-Za-z0-9] as "_", and 8 hexadecimal digits of the home's SHA-1) and the local socket
    // beside it (".sock"; "m-<digits>.sock" when that path would not fit a socket address).
    const std::string& lockPath() const { return lockPath_; }
    const std::string& socketPath() const { return socketPath_; }

private:
    void listen(std::function<void()> onShowSettings);
    // Whether the app listening on the socket answered that it showed Settings.
    bool askToShowSettings(int timeoutMs);
    Claim fail(int error);

    std::string folder_;
    std::string lockPath_;
    std::string socketPath_;
    Timing timing_;
    std::string failure_;
    int lockFD_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qb::tray
