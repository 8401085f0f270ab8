// A chord the desktop holds: its keycaps struck through, so it reads as one that does nothing
// here (the arrange layer's panel, the tray menu, the setup window).
#pragma once

#include <QWidget>

#include "core/look/Palette.h"

namespace qb::ui {

class StruckChord : public QWidget {
public:
    // Takes `keycaps` as its one child and, while struck, draws a line across it in the
    // warning colour (of the dark look when `alwaysDark`, else of the widget's own), over a
    // child that lets the mouse through. Struck from the start; its object name is "heldChord"
    // while struck.
    explicit StruckChord(QWidget* keycaps, bool alwaysDark = false, QWidget* parent = nullptr);

    void setStruck(bool struck);
    bool struck() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* strike_;
};

}  // namespace qb::ui
