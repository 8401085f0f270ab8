// The transparent strip over the top of every app panel: its close, minimize and zoom buttons
// fade in while the pointer is near the top-left corner (x up to 108) and fade out when it
// leaves, reporting each change so the panel's header can slide out of their way; a press
// anywhere else on the strip drags the window. DragSurface is a plain area that drags too.
#pragma once

#include <QWidget>

#include <functional>

#include "core/look/ChromeGeometry.h"
#include "ui/chrome/TrafficButton.h"

class QVariantAnimation;

namespace qb::ui {

class PanelTopChrome : public QWidget {
public:
    static constexpr double leadingShift = look::leadingShift;
    static constexpr int fadeMilliseconds = 150;

    explicit PanelTopChrome(QWidget* parent = nullptr);

    look::SlimControls controls() const { return controls_; }
    void setControls(look::SlimControls controls);

    std::function<void()> onClose, onMinimize, onZoom;
    // True when the buttons start to show, false when they start to hide.
    std::function<void(bool)> onControlsVisible;

    bool inside() const { return inside_; }
    TrafficButton* button(TrafficButton::Kind kind) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();
    void updateHover(std::optional<QPointF> point);
    void fadeControls(bool visible);
    std::vector<TrafficButton*> listed() const;

    look::SlimControls controls_ = look::SlimControls::all;
    bool inside_ = false;
    TrafficButton* close_;
    TrafficButton* minimize_;
    TrafficButton* zoom_;
    QVariantAnimation* fade_ = nullptr;
};

class DragSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace qb::ui
