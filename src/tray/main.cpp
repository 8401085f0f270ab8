// QuillbayMenu: the tray app. Lives until Quit, SIGTERM or the end of the session; closing
// its last window leaves it running.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/LoginItem.h"
#include "app/UIProbe.h"
#include "cli/session/HomeFolder.h"
#include "cli/session/HostBinary.h"
#include "core/paths/OwnFolder.h"
#include "platform/x11/ProcessLauncher.h"
#include "platform/x11/SessionBusProbe.h"
#include "tray/TrayApp.h"

namespace {

// The web-host program new web-app bundles get: beside this program, as the tool finds it.
std::optional<std::string> hostBinary() {
    const std::string path = qb::HostBinary::locateHostBinary();
    if (::access(path.c_str(), X_OK) == 0) return path;
    return std::nullopt;
}

// On standard error, and in an alert when a display shows one: started from the launcher, a
// program that only writes to standard error would just vanish.
void tellStartFailed(const std::string& sentence) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;
    QMessageBox alert(QMessageBox::Critical, "Quillbay", QString::fromStdString(sentence));
    alert.setTextFormat(Qt::PlainText);
    alert.exec();
}

}  // namespace

#if defined(QB_LSAN_SUPPRESSIONS)
// Leaks inside Qt's libraries are listed in one file; ours are still reported.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0:suppressions=" QB_LSAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv) {
    using qb::x11::ProcessLauncher::setOwnVariable;
    qb::OwnFolder::keepOthersFromWriting();
    // The app's windows are "quillbay", "Quillbay" in WM_CLASS, the name taskbars show for them
    // and the launcher and autostart entries' StartupWMClass: RESOURCE_NAME gives the first
    // part, the application name the second. Programs the app starts get neither this nor the
    // bus below. The app still knows its windows by its identifier, which they carry apart.
    setOwnVariable("RESOURCE_NAME", std::string(qb::LoginItem::windowInstance));
    // Without a session bus, D-Bus would start one for the display that outlives the app.
    qb::x11::SessionBusProbe::disableWhenMissing();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(qb::LoginItem::windowClass.data(),
                                                       static_cast<qsizetype>(qb::LoginItem::windowClass.size())));
    // The launcher entry's file name: desktops that go by it find the entry and its icon.
    QApplication::setDesktopFileName(QString::fromUtf8(qb::LoginItem::identifier.data(),
                                                       static_cast<qsizetype>(qb::LoginItem::identifier.size())));
    QApplication::setQuitOnLastWindowClosed(false);
    const qb::UserFolders folders = qb::UserFolders::fromEnvironment(qb::HomeFolder::current());
    if (!folders.refusal.empty()) {
        tellStartFailed(folders.refusal);
        return 1;
    }
    for (const std::string& passedOver : folders.passedOver) std::fprintf(stderr, "%s\n", passedOver.c_str());
    try {
        qb::tray::TrayApp app({folders, qb::UIProbe::setupStep(), hostBinary()});
        if (!app.failure().empty()) {
            tellStartFailed(app.failure());
            return 1;
        }
        if (!app.claimed()) return 0;
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillbay could not start: %s\n", error.what());
        return 1;
    }
}
