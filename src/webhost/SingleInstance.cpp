// Lock file plus local socket; see SingleInstance.h.
#include "webhost/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "core/web/WebHostSocket.h"
#include "ipc/SocketFolder.h"

namespace qb::webhost {

namespace {
QByteArray request(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

SingleInstance::SingleInstance(QString folder, QString privateFolder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), privateFolder_(std::move(privateFolder)) {
    QDir().mkpath(folder_);
    // Also tightens a folder that already existed, and does not depend on the umask mkpath worked
    // under.
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket file, so it comes before the lock is let go; the other
    // way round, a new host could already be listening there and lose its socket.
    server_.close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::socketPath() const {
    // Never the shared temporary folder: another user could take the name there first, hear
    // every later start and keep "app remove" from reaching this host.
    const auto path = WebHostSocket::path(QFile::encodeName(folder_).toStdString(),
                                          QFile::encodeName(privateFolder_).toStdString());
    return path ? QFile::decodeName(QByteArray::fromStdString(*path)) : QString();
}

bool SingleInstance::acquire(std::function<void()> raise, std::function<void()> quit) {
    const QByteArray lockPath = QFile::encodeName(QString::fromStdString(WebHostSocket::lockPath(folder_.toStdString())));
    // The descriptor stays open as long as the lock is to be held; the kernel drops the lock when
    // the process ends, so a leftover file blocks nobody. O_CLOEXEC keeps started programs from
    // inheriting the descriptor and holding the lock after this host is gone.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return true;  // no lock possible: run anyway rather than not at all
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    const QString path = socketPath();
    if (path.isEmpty()) {
        std::fprintf(stderr, "A second start cannot reach this web app: no socket path fits in %s.\n",
                     QFile::encodeName(privateFolder_).constData());
        return true;
    }
    // The slash matters: for a folder /a/b, the path /a/b/x is inside, while /a/bc/x is not. Only
    // a socket outside the folder needs the private one made.
    if (!path.startsWith(folder_ + "/")) {
        try {
            SocketFolder::make(QFile::encodeName(privateFolder_).toStdString());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "A second start cannot reach this web app: %s\n", error.what());
            return true;
        }
    }
    // Reached only with the lock held, so no running host that holds it can lose its socket here.
    QLocalServer::removeServer(path);  // a socket left by a crashed host
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path)) return true;
    connect(&server_, &QLocalServer::newConnection, this, [this, raise = std::move(raise), quit = std::move(quit)] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [peer, raise, quit] {
                // A request may arrive in pieces; nothing is read until its newline is there, and
                // a later readyRead tries again.
                if (!peer->canReadLine()) return;
                const QByteArray line = peer->readLine(64);
                // Hangs up before acting, so the asking process, which waits for the
                // disconnection, is not kept waiting by the callback.
                peer->disconnectFromServer();
                if (line == request(WebHostSocket::raiseRequest) && raise) raise();
                if (line == request(WebHostSocket::quitRequest) && quit) quit();
            });
        }
    });
    return true;
}

bool SingleInstance::askRunningToRaise(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    const QString path = socketPath();
    if (path.isEmpty()) return false;
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // The deadline can pass after the loop's check; at least 1 ms is still given to this try.
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(request(WebHostSocket::raiseRequest));
            const bool written = socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(1000);
            // True means the bytes were sent, not that the window was raised; how the wait for the
            // hang-up ended is ignored.
            return written;
        }
        // The running host is still starting: wait for its socket to appear.
        QDeadlineTimer pause(50);
        // Ends early once the file appears. While it is missing, a try comes about every 50 ms, so
        // roughly 100 fit into the default 5000.
        while (!pause.hasExpired() && !QFile::exists(path)) {
            ::usleep(10000);
        }
    }
    return false;
}

}  // namespace qb::webhost
