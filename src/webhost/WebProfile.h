// The engine profile of a web app: persistent and of its own (cookies, storage, cache in the
// web app's data folder), with the page script in every frame of every page and the user
// agent the web app asks for.
#pragma once

#include <QtGlobal>

#include <string>

#include "core/webpage/PageScript.h"
#include "webhost/HostIdentity.h"

class QObject;
class QString;
class QWebEngineProfile;

namespace qb::webhost {

// Storage under dataStoreFolder(identity.dataStore(), folders); the script is
// PageScript::injection() of the settings, injected at document creation in the page's own
// world, in all frames.
QWebEngineProfile* makeProfile(const HostIdentity& identity, const UserFolders& folders,
                               const PageScript::PageSettings& settings, QObject* parent = nullptr);

// Removes what the engine makes for the profile named `storageName` in the program's own data
// folder (~/.local/share/<window class>/QtWebEngine/<name>, and the folders above it up to the
// program's while they are empty). makeProfile does it, and the program again once the profile
// is gone: the engine's own thread may write there after the first removal.
void removeEngineLeftovers(const QString& storageName);

// Adds a script run at document creation in every frame of the profile's pages, in `world`
// (a QWebEngineScript world id).
void addFrameScript(QWebEngineProfile* profile, const QString& name, quint32 world, const std::string& source);

}  // namespace qb::webhost
