// A page of a web app: hands every navigation and the page script's bridge messages to its
// controller, and keeps the link the user last activated in it, as the link observer reports;
// other prompts are the engine's own.
#pragma once

#include <QWebEnginePage>

#include <chrono>
#include <string>

namespace qb::webhost {

class WebWindowController;

class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent = nullptr);

    // Whether `address` (an engine address, see engineAddress) is the link the user last
    // activated in this page, no longer ago than a user action lasts (LinkRouter::actionLifespan).
    // The link is forgotten either way, so it counts once.
    bool takeActivatedLink(const std::string& address);
    // Whether the top document of this page started the navigation to `address` (an address of
    // another scheme) itself, as the link observer reports. Forgotten either way.
    bool takeOwnNavigation(const std::string& address);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    WebWindowController* controller_;
    std::string activatedLink_;
    std::chrono::steady_clock::time_point activatedAt_{};
    std::string navigatingTo_;
    std::chrono::steady_clock::time_point navigatingAt_{};
};

}  // namespace qb::webhost
