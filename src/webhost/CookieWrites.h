// The engine writes the cookies it keeps to disk in batches, long after a page set them, and at
// the latest when its profile goes: a web app closed soon after a sign-in must let that last
// write happen before the process ends, or the sign-in is lost at the next start.
#pragma once

#include <QObject>
#include <QString>

#include <sys/stat.h>

class QWebEngineProfile;

namespace qb::webhost {

class CookieWrites : public QObject {
public:
    // Watches the persistent cookies `profile` keeps in `cookieFile` (its storage folder's
    // "Cookies"). The profile may go before this object.
    CookieWrites(QWebEngineProfile* profile, QString cookieFile);

    // Once the profile is gone: runs the event loop until the cookie file changed after the last
    // persistent cookie a page set, or `limitMs` passed. Returns at once when no page set one.
    void waitUntilWritten(int limitMs) const;

private:
    struct Look {
        bool present = false;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Look& other) const;
    };
    Look look() const;

    QString cookieFile_;
    bool pending_ = false;
    Look atLastCookie_;
};

}  // namespace qb::webhost
