// A row of keycaps (one cap is a row of one): each label in the monospaced semibold font on a
// rounded cap with a gradient face, a hairline or tinted border and a solid bottom edge in the
// tint. Labels are drawn verbatim on one line.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

#include "core/look/ThemeGeometry.h"

namespace qb::ui {

using look::KeycapSize;
using look::KeycapTint;

class KeycapRow : public QWidget {
public:
    KeycapRow(std::vector<std::string> labels, KeycapTint tint, KeycapSize size, QWidget* parent = nullptr);

    const std::vector<std::string>& labels() const { return labels_; }
    void setLabels(std::vector<std::string> labels);
    KeycapTint tint() const { return tint_; }
    void setTint(KeycapTint tint);

    // The caps' rectangles, top-left, without the bottom edge.
    std::vector<QRectF> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCaps(QPainter& p) const;

    std::vector<std::string> labels_;
    // The caps as last drawn, redrawn when the labels, tint, appearance or pixel ratio change.
    QPixmap cache_;
    int cacheKey_ = -1;
    KeycapTint tint_;
    KeycapSize size_;
};

// One cap.
inline KeycapRow* makeKeycap(std::string text, KeycapTint tint, KeycapSize size, QWidget* parent = nullptr) {
    return new KeycapRow({std::move(text)}, tint, size, parent);
}

}  // namespace qb::ui
