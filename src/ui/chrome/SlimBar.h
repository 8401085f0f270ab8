// The drawn title bar of a slim window, 28 pixels high: the mark (three-tile logo or a letter
// tile), the app name, the page title, and the app's hot key as keycaps at the right. While the
// pointer is over it the traffic buttons take the mark's place; it dims while its window is
// not active. A press drags the window; a double click minimizes or zooms as the desktop's
// preference says.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <variant>

#include "core/look/ChromeGeometry.h"
#include "ui/chrome/TrafficButton.h"

namespace qb::ui {

using look::SlimControls;

// What the bar shows at its left.
struct SlimMark {
    struct Logo {
        friend bool operator==(const Logo&, const Logo&) = default;
    };
    struct Letter {
        std::string text;
        friend bool operator==(const Letter&, const Letter&) = default;
    };
    std::variant<Logo, Letter> value = Logo{};

    static SlimMark logo() { return {}; }
    static SlimMark letter(std::string text) { return {Letter{std::move(text)}}; }
    friend bool operator==(const SlimMark&, const SlimMark&) = default;
};

class SlimBar : public QWidget {
public:
    explicit SlimBar(QWidget* parent = nullptr);

    const std::string& appName() const { return appName_; }
    void setAppName(std::string name);
    const std::string& pageTitle() const { return pageTitle_; }
    void setPageTitle(std::string title);
    // A chord text; drawn as its keycaps, nothing when it does not parse.
    const std::string& hotkey() const { return hotkey_; }
    void setHotkey(std::string chord);
    const SlimMark& mark() const { return mark_; }
    void setMark(SlimMark mark);
    SlimControls controls() const { return controls_; }
    void setControls(SlimControls controls);

    std::function<void()> onClose, onMinimize, onZoom;

    // While true the bar follows its window's activation; otherwise it stays focused.
    bool tracksKeyWindow() const { return tracksKeyWindow_; }
    void setTracksKeyWindow(bool tracks);
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    bool hovering() const { return hovering_; }

    // The accessible name: the app name, then ", " and the page title when there is one.
    QString accessibleText() const;

    // The layout as last computed for the current size, state and texts (bottom-left boxes).
    look::SlimBarLayout currentLayout() const;
    TrafficButton* button(TrafficButton::Kind kind) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    void syncFocus();
    void doubleClick();
    std::vector<std::string> keycaps() const;

    std::string appName_ = "Quillbay";
    std::string pageTitle_;
    std::string hotkey_;
    SlimMark mark_;
    SlimControls controls_ = SlimControls::all;
    bool tracksKeyWindow_ = true;
    bool focused_ = true;
    bool hovering_ = false;
    TrafficButton* close_;
    TrafficButton* minimize_;
    TrafficButton* zoom_;
};

}  // namespace qb::ui
