// Desktop notifications: org.freedesktop.Notifications.Notify on the session bus, sent without
// waiting for the answer: the tray app's notices. Bodies are plain text, escaped for servers
// that read markup.
#pragma once

#include <string>

#include "platform/ports/LogPort.h"
#include "platform/ports/NoticePort.h"

namespace qb::qt {

class DesktopNotices : public port::NoticePort {
public:
    // Notices under `appName`, tied to the desktop entry `desktopEntry` (its id without
    // ".desktop"; notification servers take the icon from it). `log` must outlive this object.
    DesktopNotices(std::string appName, std::string desktopEntry, port::LogPort& log);

    // A notice that cannot be sent (no session bus) is logged, title and body, and dropped.
    void post(const std::string& title, const std::string& body) override;

private:
    std::string appName_;
    std::string desktopEntry_;
    port::LogPort& log_;
};

}  // namespace qb::qt
