// The per-web-app profile; see WebProfile.h.
#include "webhost/WebProfile.h"

#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace qb::webhost {

void removeEngineLeftovers(const QString& storageName) {
    const QString engineHome = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (engineHome.isEmpty() || storageName.isEmpty() || storageName.contains('/')) return;
    QDir(engineHome + "/QtWebEngine/" + storageName).removeRecursively();
    QDir().rmdir(engineHome + "/QtWebEngine");
    QDir().rmdir(engineHome);
}

QWebEngineProfile* makeProfile(const HostIdentity& identity, const UserFolders& folders,
                               const PageScript::PageSettings& settings, QObject* parent) {
    const std::optional<Uuid> store = identity.dataStore();
    const QString folder = QString::fromStdString(dataStoreFolder(store, folders));
    const QString name = store ? QString::fromStdString(store->text()) : "default";
    // The engine makes a profile in the program's own data folder first (a settings file under
    // ~/.local/share/<window class>/QtWebEngine/<name>) and moves it only when told where it
    // lives: what it left there goes, so everything the web app keeps is in its data folder.
    auto* profile = new QWebEngineProfile("quillbay-" + name, parent);
    profile->setPersistentStoragePath(folder + "/storage");
    profile->setCachePath(folder + "/cache");
    removeEngineLeftovers(profile->storageName());
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->setDownloadPath(QString::fromStdString(folders.home + "/Downloads"));
    if (!settings.standardUserAgent) profile->setHttpUserAgent(QString::fromStdString(PageScript::productUserAgent()));

    QWebEngineSettings* web = profile->settings();
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // Addresses of other programs' schemes reach the host only from a user's action.
    web->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);

    addFrameScript(profile, "quillbay-page", QWebEngineScript::MainWorld, PageScript::injection(settings.css, settings.js));
    return profile;
}

void addFrameScript(QWebEngineProfile* profile, const QString& name, quint32 world, const std::string& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromStdString(source));
    profile->scripts()->insert(script);
}

}  // namespace qb::webhost
