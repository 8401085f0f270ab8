// One app panel: a top-level window that takes the keyboard focus (its text fields take
// typing), filled with the theme's window colour, holding a ChromeContainer around its content
// in the panel look. It tells its host when it is about to close; the host deletes it after.
#pragma once

#include <QWidget>

#include <functional>

namespace qb::ui {

class ChromeContainer;

class KeyPanel : public QWidget {
public:
    // `content` (owned; nullptr: an empty view showing the title) fills the panel.
    KeyPanel(const QString& title, QWidget* content);

    ChromeContainer* container() const { return container_; }
    // Runs once, when the panel is about to close.
    std::function<void()> onWillClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fill();
    ChromeContainer* container_ = nullptr;
};

}  // namespace qb::ui
