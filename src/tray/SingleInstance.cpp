// The lock decides who runs (flock is released by the kernel when a process dies, so a crash
// never leaves a stale claim); the local socket only carries the "show Settings" request.
#include "tray/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>
#include <system_error>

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

SingleInstance::SingleInstance(std::string folder, std::string key) {
    const std::string id = std::to_string(::getuid()) + "-" + safeName(key);
    lockPath_ = folder + "/menu-" + safeName(key) + ".lock";
    serverName_ = "quillbay-menu-" + id;
}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (lockFD_ >= 0) ::close(lockFD_);
}

bool SingleInstance::claim(std::function<void()> onShowSettings) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(lockPath_).parent_path(), ignored);
    lockFD_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFD_ >= 0 && ::flock(lockFD_, LOCK_EX | LOCK_NB) == 0) {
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
        return true;
    }
    if (lockFD_ >= 0) {
        ::close(lockFD_);
        lockFD_ = -1;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(serverName_));
    if (socket.waitForConnected(2000)) {
        socket.write(showSettings);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    return false;
}

}  // namespace qb::tray
