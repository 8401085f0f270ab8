// The 14-point close, minimize and zoom button of the drawn title bars: a rounded square in its
// colour, its symbol drawn while shown or hovered. A press never drags the window; the click
// fires on release inside, telling whether the Alt key was held.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qb::ui {

class TrafficButton : public QWidget {
public:
    enum class Kind { close, minimize, zoom };

    explicit TrafficButton(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The accessible name: "Close", "Minimize" or "Fill".
    static QString label(Kind kind);

    std::function<void(bool alt)> onClick;

    bool showsSymbol() const { return showsSymbol_; }
    void setShowsSymbol(bool shows);
    bool inside() const { return inside_; }
    // Drawn opacity, for fading (0 to 1).
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Kind kind_;
    bool showsSymbol_ = false;
    bool inside_ = false;
    double opacity_ = 1;
};

// Zoom with Alt toggles full screen; otherwise runs `zoom`.
void zoomOrFullScreen(QWidget* window, bool alt, const std::function<void()>& zoom);

// The close, minimize and zoom buttons of a title bar owned by `owner`, wired to its onClose,
// onMinimize and onZoom (read when clicked; nothing happens once the owner is gone).
template <class Owner>
void addTrafficButtons(Owner* owner, TrafficButton*& close, TrafficButton*& minimize, TrafficButton*& zoom) {
    close = new TrafficButton(TrafficButton::Kind::close, owner);
    minimize = new TrafficButton(TrafficButton::Kind::minimize, owner);
    zoom = new TrafficButton(TrafficButton::Kind::zoom, owner);
    QPointer<Owner> self(owner);
    close->onClick = [self](bool) {
        if (self && self->onClose) self->onClose();
    };
    minimize->onClick = [self](bool) {
        if (self && self->onMinimize) self->onMinimize();
    };
    zoom->onClick = [self](bool alt) {
        if (self) zoomOrFullScreen(self->isWindow() ? nullptr : self->window(), alt, self->onZoom);
    };
}

}  // namespace qb::ui
