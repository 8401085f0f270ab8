// The downloads of a web app's pages: each goes to a file of its own in the user's Downloads
// folder without asking, and a failed one leaves no empty file behind. Main thread only.
#pragma once

#include <QObject>

#include <set>
#include <string>

class QWebEngineDownloadRequest;

namespace qb::webhost {

class Downloads : public QObject {
public:
    // Files go to <home>/Downloads.
    explicit Downloads(std::string home, QObject* parent = nullptr);

    // Takes a download the engine asks about.
    void requested(QWebEngineDownloadRequest* download);
    std::size_t inProgress() const { return running_.size(); }

private:
    std::string home_;
    std::set<QWebEngineDownloadRequest*> running_;
};

}  // namespace qb::webhost
