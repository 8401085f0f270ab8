// Notices of a web app's windows; see WindowNotices.h.
#include "webhost/WindowNotices.h"

#include <QApplication>
#include <QMessageBox>

namespace qb::webhost {

WindowNotices::WindowNotices(std::string appName, QWidget* mainWindow, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), mainWindow_(mainWindow) {}

void WindowNotices::say(const QString& headline, const std::string& subject, const std::string& why) {
    Shown& shown = shown_[headline];
    if (shown.box == nullptr || !shown.box->isVisible()) {
        delete shown.box.data();
        QWidget* front = QApplication::activeWindow();
        // Over one of the app's own windows: another window's notice (or a page's dialog) is
        // no place for it.
        if (front == nullptr || qobject_cast<QMessageBox*>(front) != nullptr || front->parentWidget() != nullptr)
            front = mainWindow_;
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(appName_), headline, QMessageBox::Ok, front);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowModality(Qt::NonModal);
        shown = Shown{box, 0};
    }
    ++shown.times;
    std::string text = subject + "\n\n" + why;
    if (shown.times > 1) text += "\n\nRefused " + std::to_string(shown.times) + " times so far.";
    shown.box->setInformativeText(QString::fromStdString(text));
    shown.box->show();
}

}  // namespace qb::webhost
