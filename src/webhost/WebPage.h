// A page of a web app: hands every navigation and the page script's bridge messages to its
// controller; other prompts are the engine's own.
#pragma once

#include <QWebEnginePage>

namespace qb::webhost {

class WebWindowController;

class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    WebWindowController* controller_;
};

}  // namespace qb::webhost
