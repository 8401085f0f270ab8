// Follows config.toml by its path: the folder is watched and events are filtered by the file's
// name, so edits are seen after every atomic replace (rename over the file) and when the file
// or its folder appears later; a file that is a symbolic link is also followed in its target's
// folder. Reports each change of the file's identity (inode, size,
// modification time) or its appearance/disappearance once.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>

namespace qb::webhost {

class ConfigWatch : public QObject {
public:
    // `file` is the path of config.toml; `changed` runs on the main thread after each change.
    ConfigWatch(QString file, std::function<void()> changed, QObject* parent = nullptr);

private:
    struct Stamp {
        bool exists = false;
        qint64 inode = 0, size = 0, modifiedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp stampOf(const QString& path);
    void arm();
    void check();

    QString file_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    Stamp last_;
};

}  // namespace qb::webhost
