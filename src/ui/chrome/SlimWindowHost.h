// The content of a slim window: the slim bar along the top, the content area below it that
// takes the window's real content, and a click-through focus outline over everything (green
// and 2 pixels while the window is active, a 1-pixel hairline otherwise). The bar's buttons
// close, minimize and zoom the window.
#pragma once

#include <QWidget>

#include "core/look/ChromeGeometry.h"

class QPainter;

namespace qb::ui {

class SlimBar;

// Window-edge drawing shared by the slim host and the panels.
namespace PanelEdge {
// The window's corner radius: the "qbCornerRadius" property when it has one, else 0 (frameless
// windows here have square corners).
double cornerRadius(const QWidget* window);
// Strokes the focus outline inside `bounds` (top-left coordinates).
void draw(QPainter& painter, const QRectF& bounds, double radius, bool focused, const QWidget* widget);
}  // namespace PanelEdge

// Never takes a click; follows its window's activation.
class FocusOutline : public QWidget {
public:
    explicit FocusOutline(QWidget* parent);
    bool focused() const { return focused_; }
    // The radius it draws with: the window's, or 12 while it has no window of its own.
    double radius() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sync();
    bool focused_ = false;
};

class SlimWindowHost : public QWidget {
public:
    explicit SlimWindowHost(QWidget* parent = nullptr);

    SlimBar* bar() const { return bar_; }
    QWidget* content() const { return content_; }
    FocusOutline* outline() const { return outline_; }

    // Moves `view` into the content area, filling it.
    void embed(QWidget* view);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    SlimBar* bar_ = nullptr;
    QWidget* content_ = nullptr;
    FocusOutline* outline_ = nullptr;
};

}  // namespace qb::ui
