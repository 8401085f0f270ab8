// The lock decides who runs (flock is released by the kernel when a process dies, so a crash
// never leaves a stale claim); the local socket only carries the "show Settings" request and
// its answer. Both live in the user's private folder, so nobody else can take either name
// first, and only the lock's holder ever makes or removes the socket.
#include "tray/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/QuillbayError.h"
#include "core/identity/SHA1.h"
#include "ipc/SocketFolder.h"
#include "platform/x11/X11DisplayName.h"

namespace qb::tray {

namespace {

// Only [A-Za-z0-9] survive in names; every other byte becomes "_".
std::string safeName(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    return out;
}

std::string digits(const std::string& text) { return SHA1::hex(SHA1::hash(text)).substr(0, 8); }

// The longest socket path an address holds, its terminating zero apart.
constexpr std::size_t socketPathMax = sizeof(sockaddr_un::sun_path) - 1;

constexpr char showSettings[] = "settings\n";
constexpr char shown[] = "ok\n";

}  // namespace

SingleInstance::SingleInstance(std::string folder, const std::string& display, const std::string& home)
    : SingleInstance(std::move(folder), display, home, Timing()) {}

SingleInstance::SingleInstance(std::string folder, const std::string& display, const std::string& home, Timing timing)
    : folder_(std::move(folder)), timing_(timing) {
    // By the X server, not the text: the menu starts programs with ":0.0" where a terminal has
    // ":0", and two apps on one server would fight over every chord.
    const std::string stem = "menu-" + safeName(x11::X11DisplayName::server(display)) + "-" + digits(home);
    lockPath_ = folder_ + "/" + stem + ".lock";
    socketPath_ = folder_ + "/" + stem + ".sock";
    if (socketPath_.size() > socketPathMax) socketPath_ = folder_ + "/m-" + digits(stem) + ".sock";
}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket file: ours, since we hold the lock.
    server_.reset();
    if (lockFD_ >= 0) ::close(lockFD_);
}

SingleInstance::Claim SingleInstance::claim(std::function<void()> onShowSettings) {
    try {
        SocketFolder::make(folder_);
    } catch (const QuillbayError& error) {
        failure_ = error.message;
        return Claim::failed;
    } catch (const std::filesystem::filesystem_error& error) {
        return fail(error.code().value());
    }
    lockFD_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access: a lock file left from earlier still serves in a home that
    // has become read-only.
    if (lockFD_ < 0 && (errno == EACCES || errno == EROFS)) lockFD_ = ::open(lockPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lockFD_ < 0) return fail(errno);
    struct stat info {};
    if (::fstat(lockFD_, &info) != 0) return fail(errno);
    // Whoever could lock it would hold every later start of ours.
    if (info.st_uid != ::geteuid()) {
        failure_ = "Quillbay could not start: its lock file " + lockPath_ + " belongs to another user.";
        return Claim::failed;
    }

    const QDeadlineTimer deadline(timing_.answerMs);
    for (;;) {
        if (::flock(lockFD_, LOCK_EX | LOCK_NB) == 0) {
            listen(std::move(onShowSettings));
            return Claim::ours;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return fail(errno);
        if (deadline.hasExpired()) break;
        // The app that holds the lock may not listen yet (it is starting), or be ending: the
        // request goes again, or the lock is taken, until it answers.
        if (askToShowSettings(static_cast<int>(deadline.remainingTime()))) {
            ::close(lockFD_);
            lockFD_ = -1;
            return Claim::another;
        }
        ::poll(nullptr, 0, timing_.retryMs);
    }
    ::close(lockFD_);
    lockFD_ = -1;
    failure_ = "Quillbay is already running on this display but did not answer. Try again in a moment.";
    return Claim::failed;
}

void SingleInstance::listen(std::function<void()> onShowSettings) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Left by an app of this home and display that ended without removing it.
    QLocalServer::removeServer(QString::fromStdString(socketPath_));
    server_->listen(QString::fromStdString(socketPath_));
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [server = server_.get(), onShowSettings = std::move(onShowSettings)] {
                         while (QLocalSocket* peer = server->nextPendingConnection()) {
                             QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                             QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, onShowSettings] {
                                 if (!peer->canReadLine()) return;
                                 if (peer->readLine(64) == showSettings) {
                                     onShowSettings();
                                     // Only now: the asker sends again until it hears this.
                                     peer->write(shown);
                                 }
                                 peer->disconnectFromServer();
                             });
                         }
                     });
}

bool SingleInstance::askToShowSettings(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(std::clamp(timeoutMs, 1, 1000))) return false;
    const QDeadlineTimer deadline(timeoutMs);
    socket.write(showSettings);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer == shown;
}

SingleInstance::Claim SingleInstance::fail(int error) {
    if (lockFD_ >= 0) ::close(lockFD_);
    lockFD_ = -1;
    std::string reason = std::strerror(error);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    failure_ = "Quillbay could not start: it could not create its lock file " + lockPath_ + " (" + reason + ").";
    return Claim::failed;
}

}  // namespace qb::tray
