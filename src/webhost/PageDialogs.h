// The dialogs a page asks for (alert, confirm, prompt), each over the page's window until the
// user answers it. None holds its window: the window still closes (the window manager's close,
// Ctrl+W), which ends the dialog unanswered, so a page opening one dialog after the other
// cannot keep its window open. One dialog at a time in the whole app; a page asking while
// another dialog shows gets its answer at once, as one with no window does. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <string>

class QAction;
class QDialog;
class QEventLoop;
class QWidget;

namespace qb::webhost {

class PageDialogs {
public:
    enum class Kind { alert, confirm, prompt };
    // What the user answered: accepted (OK) and, for a prompt, the text; a dialog closed any
    // other way is not accepted.
    struct Answer {
        bool accepted = false;
        QString text;
    };

    explicit PageDialogs(std::string appName) : appName_(std::move(appName)) {}

    // Actions whose keys act in every window of the app (Close, Quit): each dialog takes them.
    void setWindowKeys(QList<QAction*> actions) { windowKeys_ = std::move(actions); }

    // Shows the dialog over `window` and runs the event loop until it is answered or `window`
    // closes. Answered at once without a window or while another dialog shows.
    Answer run(QWidget* window, Kind kind, const QString& message, const QString& text);

    // `window` is closing: its dialog ends, unanswered.
    void windowClosing(const QWidget* window);

    // The window a page's dialog stands over, when `window` is one; else `window`.
    static QWidget* ownerOf(QWidget* window);

private:
    std::string appName_;
    QList<QAction*> windowKeys_;
    QPointer<QDialog> running_;
    const QWidget* owner_ = nullptr;
    bool ownerClosed_ = false;
};

}  // namespace qb::webhost
