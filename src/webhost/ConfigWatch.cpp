// Path-following watch of config.toml; see ConfigWatch.h.
#include "webhost/ConfigWatch.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace qb::webhost {

ConfigWatch::ConfigWatch(QString file, std::function<void()> changed, QObject* parent)
    : QObject(parent), file_(std::move(file)), changed_(std::move(changed)), last_(stampOf(file_)) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { check(); });
    arm();
}

ConfigWatch::Stamp ConfigWatch::stampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    return {true, static_cast<qint64>(status.st_ino), static_cast<qint64>(status.st_size),
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Watches the file itself (writes in place) and the nearest existing folder on its path
// (replacements, and the folder or file appearing).
void ConfigWatch::arm() {
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) watcher_.removePaths(watched);
    if (QFileInfo::exists(file_)) watcher_.addPath(file_);
    auto watchFolderOf = [this](const QString& path) {
        QString folder = QFileInfo(path).absolutePath();
        while (!QFileInfo(folder).isDir() && folder != "/") folder = QFileInfo(folder).absolutePath();
        if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    };
    watchFolderOf(file_);
    // A config.toml that links into another folder (a dotfiles repository) is replaced there.
    if (const QFileInfo link(file_); link.isSymLink()) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty()) watchFolderOf(target);
    }
}

void ConfigWatch::check() {
    arm();
    const Stamp now = stampOf(file_);
    if (now == last_) return;
    last_ = now;
    if (changed_) changed_();
}

}  // namespace qb::webhost
