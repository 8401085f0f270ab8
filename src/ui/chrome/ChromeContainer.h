// The root of every app panel: the panel's content over the whole window, the top strip with
// its hover buttons over the top 32 pixels, and a click-through focus outline over everything.
// While it lives in a window it keeps that window in the panel look. The content learns when
// the strip's buttons show through panelControlsVisible(), and PanelLeadingShift slides a
// header row out of their way.
//
// A panel host builds a window like this: a top-level widget filled with the theme's window
// colour, a ChromeContainer with the panel's view as content filling it, then
// markPresized() and applyPanel() before it sizes and shows the window.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

#include "core/look/ChromeGeometry.h"

class QVariantAnimation;

namespace qb::ui {

class PanelTopChrome;
class FocusOutline;

class ChromeContainer : public QWidget {
public:
    explicit ChromeContainer(QWidget* parent = nullptr);

    // Which buttons the strip offers.
    void setControls(look::SlimControls controls);
    look::SlimControls controls() const { return controls_; }

    // Empty actions (the default) close, minimize or zoom the window.
    std::function<void()> onClose, onMinimize, onZoom;

    // Takes ownership of the panel's view, which fills the container under the strip.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // As large as its content asks.
    QSize sizeHint() const override;

    bool controlsVisible() const { return controlsVisible_; }
    // The listener runs when controlsVisible changes; returns a token for unsubscribe().
    std::uint64_t subscribeControlsVisible(std::function<void(bool)> listener);
    void unsubscribeControlsVisible(std::uint64_t token);

    PanelTopChrome* topChrome() const { return top_; }
    FocusOutline* outline() const { return outline_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void setControlsVisible(bool visible);
    void keepPanelLook();
    void stack();

    look::SlimControls controls_ = look::SlimControls::all;
    QWidget* content_ = nullptr;
    PanelTopChrome* top_ = nullptr;
    FocusOutline* outline_ = nullptr;
    bool controlsVisible_ = false;
    std::map<std::uint64_t, std::function<void(bool)>> listeners_;
    std::uint64_t nextListener_ = 1;
};

// Whether the buttons of the nearest enclosing ChromeContainer show; false outside any.
bool panelControlsVisible(const QWidget* widget);

// Slides `row` right by 62 pixels (ease-out over 0.15 s) while the enclosing container's buttons
// show, and back when they hide, by widening its left contents margin. Lives as the row's child;
// the row must already be inside its ChromeContainer.
class PanelLeadingShift : public QObject {
public:
    static PanelLeadingShift* apply(QWidget* row);
    double shift() const { return shift_; }
    ~PanelLeadingShift() override;

private:
    explicit PanelLeadingShift(QWidget* row);
    void setShift(double shift);

    QWidget* row_;
    int baseLeft_;
    double shift_ = 0;
    ChromeContainer* container_ = nullptr;
    std::uint64_t token_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

}  // namespace qb::ui
