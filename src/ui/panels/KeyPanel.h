// One app panel: a top-level window the window manager frames like any other (title bar, close
// button, moved by its title), that takes the keyboard focus (its text fields take typing),
// filled with the theme's window colour, its content over the whole inside. It tells its host
// when it is about to close, and when the manager's frame around it changed; the host deletes
// it after the close.
#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

namespace qb::ui {

class KeyPanel : public QWidget {
public:
    // `content` (owned; nullptr: an empty view showing the title) fills the panel.
    KeyPanel(const QString& title, QWidget* content);

    QWidget* content() const { return content_; }
    // The window manager's frame around the content (title bar, borders) in Qt's logical
    // pixels, as the manager last told it; empty before it framed the panel.
    QMargins frameInsets() const { return insets_; }

    // Runs once, when the panel is about to close.
    std::function<void()> onWillClose;
    // Runs when frameInsets() changed: the manager framed the panel, or framed it anew.
    std::function<void()> onFramed;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    // Reads the manager's frame again; tells onFramed when it changed.
    void readFrame();
    // Reads the frame again a little later, while the manager is still building it.
    void askAgain();

    QWidget* content_ = nullptr;
    QMargins insets_;
    bool watching_ = false;
    bool askingAgain_ = false;
    int unbuiltReads_ = 0;  // reads in a row that found the frame still being built
};

}  // namespace qb::ui
