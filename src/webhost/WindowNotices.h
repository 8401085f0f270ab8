// What a web app's windows say of what the host refused a page: a warning with the app's name
// as title, a headline, and below it what it concerned (an address, a file name) and why. A notice takes neither the keyboard nor the window it stands over: it
// comes of the page's doing, often with the user busy elsewhere, and asks for nothing. The same
// headline again while its notice shows updates that notice and counts the times. Main thread
// only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <string>

class QMessageBox;
class QWidget;

namespace qb::webhost {

class WindowNotices : public QObject {
public:
    // Notices stand over the app's window in front, else over `mainWindow`.
    WindowNotices(std::string appName, QWidget* mainWindow, QObject* parent = nullptr);

    void say(const QString& headline, const std::string& subject, const std::string& why);

private:
    struct Shown {
        QPointer<QMessageBox> box;
        int times = 0;
    };

    std::string appName_;
    QWidget* mainWindow_;
    std::map<QString, Shown> shown_;
};

}  // namespace qb::webhost
