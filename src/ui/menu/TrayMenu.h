// The tray's menu: a small popup panel, not a native menu. A header with the badge, the
// arrange-layer row with its chord, "New web app…", one row per web app with its hot key,
// Settings…, Check for Updates…, the controller's banner when there is one, and Quit. It reads
// the controller's published state and calls its operations; it holds no state of its own and
// follows every change of the controller.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/look/ThemeGeometry.h"
#include "ui/menu/MenuEntry.h"

class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui {

class StatusLine;

// What the menu cannot ask the controller for.
struct MenuActions {
    // Ends the app; runs without closing the menu first.
    std::function<void()> quit;
};

class MenuRow : public QWidget {
public:
    using Icon = MenuIcon;

    MenuRow(const std::string& title, std::optional<std::string> chord, look::KeycapTint tint, bool prominent, Icon icon,
            std::function<void()> action, QWidget* parent = nullptr);

    const std::string& title() const { return title_; }
    // The keycap labels shown; empty without a chord.
    std::vector<std::string> keycaps() const;
    look::KeycapTint capTint() const;
    // Strikes the keycaps through: the desktop (or another Quillbay) holds the chord, so it does
    // nothing here. The row says so, with `note` (AppModel::heldNote), to the pointer and to
    // screen readers.
    void markHeld(const std::string& note);
    bool held() const { return held_; }
    bool prominent() const { return prominent_; }
    QWidget* iconView() const { return icon_; }
    void trigger();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    friend class TrayMenu;
    QWidget* icon_ = nullptr;

private:
    std::string title_;
    bool prominent_;
    bool hovered_ = false;
    bool held_ = false;
    class KeycapRow* caps_ = nullptr;
    std::function<void()> action_;
};

class TrayMenu : public QWidget {
public:
    // The narrowest the menu gets; it widens to fit its widest row.
    static constexpr int menuWidth = 300;
    static std::string tagline();

    // A popup; the model must outlive the menu. Its rows (one per web app, each with its icon)
    // are built when it is first shown or asked for, not while the app starts.
    TrayMenu(AppModel& model, MenuActions actions, QWidget* parent = nullptr);
    ~TrayMenu() override;

    // Shows the menu next to a point on screen (the tray icon's), kept on that screen.
    void popupAt(QPoint global);
    void closeMenu();

    // The rows in order, rebuilt from the controller's state first when it changed.
    std::vector<MenuRow*> rows();
    MenuRow* row(const std::string& title);
    // The banner line; null while the banner is empty.
    StatusLine* bannerLine();
    // How many dividers the column holds now.
    int dividerCount();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildSoon();

    AppModel& model_;
    MenuActions actions_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    StatusLine* banner_ = nullptr;
    bool dirty_ = true;
    bool rebuildQueued_ = false;
    std::uint64_t listener_ = 0;
};

}  // namespace qb::ui
