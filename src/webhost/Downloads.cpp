// Downloads of the web host; see Downloads.h.
#include "webhost/Downloads.h"

#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

#include <optional>

#include "webhost/DownloadFile.h"

namespace qb::webhost {

Downloads::Downloads(std::string home, QObject* parent) : QObject(parent), home_(std::move(home)) {}

// Works only on a request still waiting for an answer. A path from DownloadFile::reserve decides
// it: with none the request is cancelled, otherwise it is pointed at that path, tracked in
// running_ and accepted last.
void Downloads::requested(QWebEngineDownloadRequest* download) {
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    const std::optional<std::string> path = DownloadFile::reserve(home_ + "/Downloads", download->suggestedFileName().toStdString());
    if (!path) {
        download->cancel();
        return;
    }
    // The engine takes folder and file name separately, so the reserved path is split.
    const QFileInfo file(QString::fromStdString(*path));
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    running_.insert(download);
    const QString reserved = file.absoluteFilePath();
    // Both handlers are connected before accept(), so no state change after it goes unseen.
    // Passing this as context drops them when Downloads is destroyed, before they could touch a
    // dead running_.
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download, reserved](QWebEngineDownloadRequest::DownloadState state) {
                if (state == QWebEngineDownloadRequest::DownloadCompleted ||
                    state == QWebEngineDownloadRequest::DownloadCancelled ||
                    state == QWebEngineDownloadRequest::DownloadInterrupted) {
                    running_.erase(download);
                }
                // A failed download leaves no empty file behind.
                if ((state == QWebEngineDownloadRequest::DownloadCancelled ||
                     state == QWebEngineDownloadRequest::DownloadInterrupted) &&
                    QFileInfo(reserved).size() == 0) {
                    // Partial data is kept, since only size 0 gets here. A missing file also
                    // reports size 0, and remove() then just returns false.
                    QFile::remove(reserved);
                }
            });
    // Covers a request deleted before it reaches an end state. The pointer serves only as a key
    // here, and erasing one already gone does nothing.
    connect(download, &QObject::destroyed, this, [this, download] { running_.erase(download); });
    download->accept();
}

}  // namespace qb::webhost
