// Waiting out the engine's last write of cookies; see CookieWrites.h.
#include "webhost/CookieWrites.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace qb::webhost {

// The inode tells a replaced file, and the size and time tell one written in place. Two absent
// files compare equal, so a file that first appears counts as written.
bool CookieWrites::Look::operator==(const Look& other) const {
    return present == other.present && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

CookieWrites::CookieWrites(QWebEngineProfile* profile, QString cookieFile) : cookieFile_(std::move(cookieFile)) {
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
                     [this](const QNetworkCookie& cookie) {
                         // A session cookie is not kept on disk, so waiting for its write would
                         // only run into the limit.
                         if (cookie.isSessionCookie()) return;
                         // The file as it was when the cookie came: a write after this changes it.
                         pending_ = true;
                         atLastCookie_ = look();
                     });
}

CookieWrites::Look CookieWrites::look() const {
    struct stat info {};
    const QByteArray path = cookieFile_.toLocal8Bit();
    if (::stat(path.constData(), &info) != 0) return {};
    return {true, info.st_ino, info.st_size, info.st_mtim};
}

// Polls every 20 ms, so the wait can pass `limitMs` by about one tick. Each later persistent
// cookie moves the look compared against.
void CookieWrites::waitUntilWritten(int limitMs) const {
    if (!pending_) return;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!(look() == atLastCookie_) || elapsed.elapsed() >= limitMs) loop.quit();
    });
    poll.start(20);
    // The write may have come before this call; then no event loop is run.
    if (!(look() == atLastCookie_)) return;
    loop.exec();
}

}  // namespace qb::webhost
