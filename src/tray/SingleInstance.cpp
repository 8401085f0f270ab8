// The lock decides who runs (flock is released by the kernel when a process dies, so a crash
// never leaves a stale claim); the local socket only carries the "show Settings" request.
#include "tray/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ipc/SocketFolder.h"

namespace qb::tray {

namespace {

// Only [A-Za-z0-9] survive in names; every other byte becomes "_".
std::string safeName(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    return out;
}

constexpr char showSettings[] = "settings\n";

}  // namespace

SingleInstance::SingleInstance(std::string folder, std::string key) : folder_(std::move(folder)) {
    const std::string id = std::to_string(::getuid()) + "-" + safeName(key);
    lockPath_ = folder_ + "/menu-" + safeName(key) + ".lock";
    serverName_ = "quillbay-menu-" + id;
}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (lockFD_ >= 0) ::close(lockFD_);
}

SingleInstance::Claim SingleInstance::claim(std::function<void()> onShowSettings) {
    try {
        SocketFolder::make(folder_);
    } catch (const std::filesystem::filesystem_error& error) {
        return fail(error.code().value());
    }
    lockFD_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access: a lock file left from earlier still serves in a home that
    // has become read-only.
    if (lockFD_ < 0 && (errno == EACCES || errno == EROFS)) lockFD_ = ::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lockFD_ < 0) return fail(errno);
    if (::flock(lockFD_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFD_);
        lockFD_ = -1;
        if (error != EWOULDBLOCK) return fail(error);
        askToShowSettings();
        return Claim::another;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(QString::fromStdString(serverName_));
    server_->listen(QString::fromStdString(serverName_));
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [server = server_.get(), onShowSettings = std::move(onShowSettings)] {
                         while (QLocalSocket* peer = server->nextPendingConnection()) {
                             QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, onShowSettings] {
                                 if (peer->readAll().startsWith("settings")) onShowSettings();
                                 peer->disconnectFromServer();
                             });
                             QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                         }
                     });
    return Claim::ours;
}

SingleInstance::Claim SingleInstance::fail(int error) {
    std::string reason = std::strerror(error);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    failure_ = "Quillbay could not start: it could not create its lock file " + lockPath_ + " (" + reason + ").";
    return Claim::failed;
}

void SingleInstance::askToShowSettings() {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(serverName_));
    if (socket.waitForConnected(2000)) {
        socket.write(showSettings);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
}

}  // namespace qb::tray
