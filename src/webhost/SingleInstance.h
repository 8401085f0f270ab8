// One running host per web app: the first process holds a lock on a file in the web app's data
// folder and listens on a local socket beside it (WebHostSocket); a later start finds the lock
// taken, asks the running one to raise its window and exits. `quillbay app remove` asks the
// running one to quit the same way.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace qb::webhost {

class SingleInstance : public QObject {
public:
    // `folder` is created (mode 0700) when missing. `privateFolder` (the user's private socket
    // folder, WebHostSocket::privateFolder; may be empty) holds the socket when the folder's path
    // is too long for one; the host makes it private before it listens there.
    SingleInstance(QString folder, QString privateFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock; then it listens and calls `raise` for every
    // later start, `quit` when asked to quit. Without a socket (no path fits, or the private
    // folder is refused) it still runs, and says so on standard error.
    bool acquire(std::function<void()> raise, std::function<void()> quit);
    // For a later start: asks the running process to raise its window, waiting up to
    // `timeoutMs` for it to listen. True when the request was delivered.
    bool askRunningToRaise(int timeoutMs = 5000);

    // The socket's path (WebHostSocket::path): in the folder when it fits a socket address, else
    // in the private folder under a short name derived from the folder; empty when neither fits.
    QString socketPath() const;

private:
    QString folder_;
    QString privateFolder_;
    int lockFd_ = -1;
    QLocalServer server_;
};

}  // namespace qb::webhost
