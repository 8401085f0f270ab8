// QuillbayWebHost: the program inside every web-app bundle. Reads the bundle's Info.plist,
// keeps to one running process per web app, and opens the site in its own window, with the
// bundle identifier as window class and desktop-file name so the desktop shows it as an app
// of its own.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWebEngineProfile>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/paths/OwnFolder.h"
#include "core/url/Url.h"
#include "core/web/DesktopEntry.h"
#include "core/web/DesktopRegistration.h"
#include "core/web/WebHostSocket.h"
#include "platform/x11/SessionBusProbe.h"
#include "core/webpage/PageScript.h"
#include "webhost/CookieWrites.h"
#include "webhost/DesktopPorts.h"
#include "webhost/HostIdentity.h"
#include "webhost/LeakCheckPause.h"
#include "webhost/OwnVariables.h"
#include "webhost/SingleInstance.h"
#include "webhost/WebProfile.h"
#include "webhost/WebWindowController.h"

namespace {

// The engine ends the program without a word for the user (a line in its log, status 1) when
// it would start its sandbox as root; QTWEBENGINE_DISABLE_SANDBOX (any value) or --no-sandbox
// turn the sandbox off.
bool engineRefusesToStart() {
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    const QStringList flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(' ', Qt::SkipEmptyParts);
    return !flags.contains("--no-sandbox") && !QCoreApplication::arguments().contains("--no-sandbox");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qb;
    using namespace qb::webhost;
    OwnFolder::keepOthersFromWriting();

    // The engine describes its graphics set-up in some twenty lines at every start, which a
    // terminal or the tray app's log would show each time; its warnings and errors still come
    // through, and QT_LOGGING_RULES still turns it back on.
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");

    const HostIdentity identity = HostIdentity::ofThisProcess();
    const std::string windowClass = identity.bundleIdentifier.empty() ? "QuillbayWebHost" : identity.bundleIdentifier;
    // The instance part of WM_CLASS; the class part is the application name below. For this
    // process only: a program a link or a download opens keeps its own name.
    OwnVariables::set("RESOURCE_NAME", windowClass);
    // Without a session bus, D-Bus (in Qt and in the engine) would start one for the display
    // that outlives the web app.
    x11::SessionBusProbe::disableWhenMissing();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::optional<QApplication> application;
    {
        const LeakCheckPause enginesGLDriver;
        application.emplace(argc, argv);
    }
    QApplication& app = *application;
    QApplication::setApplicationName(QString::fromStdString(windowClass));
    QApplication::setDesktopFileName(QString::fromStdString(DesktopEntry::fileId(windowClass)));

    const UserFolders folders = UserFolders::fromEnvironment(QDir::homePath().toStdString());
    // Its cookies and storage live in the state folder: never in one another user has a hand in.
    if (!folders.refusal.empty()) {
        std::fprintf(stderr, "%s cannot start: %s\n", identity.name.c_str(), folders.refusal.c_str());
        QMessageBox alert(QMessageBox::Warning, QString::fromStdString(identity.name),
                          QString::fromStdString(identity.name + " cannot start"), QMessageBox::Ok);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(QString::fromStdString(folders.refusal));
        alert.exec();
        return 1;
    }
    // Started as the web app is removed: its bundle is going, so nothing is left to open, and
    // the alert says so rather than blame the address.
    if (identity.removed) {
        std::fprintf(stderr, "%s cannot start: it was removed from Quillbay.\n", identity.name.c_str());
        QMessageBox alert(QMessageBox::Warning, QString::fromStdString(identity.name), "This web app was removed",
                          QMessageBox::Ok);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(QString::fromStdString(
            identity.name + " was removed from Quillbay as it started. Add it again to use it."));
        alert.exec();
        return 1;
    }
    const std::optional<Url> address = Url::parse(identity.homeURL);
    if (!address || !address->hasHost()) {
        QMessageBox alert(QMessageBox::Warning, QString::fromStdString(identity.name), "This web app has no address",
                          QMessageBox::Ok);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText("Quillbay could not read the site stored in the app.");
        alert.exec();
        return 1;
    }

    std::unique_ptr<WebWindowController> controller;
    SingleInstance instance(QString::fromStdString(dataStoreFolder(identity.dataStore(), folders)),
                            QString::fromStdString(WebHostSocket::privateFolder(folders)));
    // Asked to quit (the web app is being removed): as if the user closed the window.
    const auto quit = [&controller] {
        if (controller) {
            controller->window()->close();
        } else {
            QApplication::quit();
        }
    };
    if (!instance.acquire(
            [&controller] {
                if (controller) controller->raiseWindow();
            },
            quit)) {
        return instance.askRunningToRaise() ? 0 : 1;
    }

    if (engineRefusesToStart()) {
        const std::string why = "web engine's sandbox does not run for the root user. Start the web app as your own "
                                "user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without the sandbox.";
        std::fprintf(stderr, "%s cannot start: the %s\n", identity.name.c_str(), why.c_str());
        QMessageBox alert(QMessageBox::Warning, QString::fromStdString(identity.name),
                          QString::fromStdString(identity.name + " cannot start as root"), QMessageBox::Ok);
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(QString::fromStdString("The " + why));
        alert.exec();
        return 1;
    }

    const std::string icon = DesktopRegistration::iconPath(folders, identity.bundleIdentifier);
    if (!identity.bundleIdentifier.empty() && QFile::exists(QString::fromStdString(icon))) {
        QApplication::setWindowIcon(QIcon(QString::fromStdString(icon)));
    }

    XdgUrlOpener opener;
    FreedesktopNotifier notifier(identity.name, icon);
    LauncherBadge badge(DesktopEntry::fileId(windowClass) + ".desktop");
    const PageScript::PageSettings settings =
        PageScript::userCode(PageScript::loadConfig(folders), identity.slug, identity.bundleIdentifier);
    QWebEngineProfile* profile = makeProfile(identity, folders, settings);
    CookieWrites cookieWrites(profile, profile->persistentStoragePath() + "/Cookies");
    controller = std::make_unique<WebWindowController>(HostSetup{identity, folders, {&opener, &notifier, &badge}}, profile);
    controller->onClose = [] { QApplication::quit(); };
    controller->start();
    const int status = app.exec();
    controller.reset();
    // The profile going is what makes the engine write the cookies it still holds: the sign-in
    // a page made a moment ago is on disk before the process ends.
    const QString storageName = profile->storageName();
    delete profile;
    cookieWrites.waitUntilWritten(5000);
    removeEngineLeftovers(storageName);
    return status;
}

#if defined(__SANITIZE_ADDRESS__)
// The engine's own allocator frees some objects through a base type of another size; that is
// not this program's fault, and everything else is still checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
#if defined(QB_LSAN_SUPPRESSIONS)
// Leaks inside the engine's libraries are listed in one file; ours are still reported.
extern "C" const char* __lsan_default_options() { return "suppressions=" QB_LSAN_SUPPRESSIONS; }
#endif
