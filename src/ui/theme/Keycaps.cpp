/*
 * Lays out and paints a row of key labels from one set of measurements: capRects turns the labels
 * into rectangles, and both sizeHint and paintCaps work from those, so the size asked for and the
 * picture agree. Painting goes through a cached pixmap. A setter that changes what is drawn resets
 * cacheKey_ to -1, and the next paintEvent then draws the caps afresh.
 */
#include "ui/theme/Keycaps.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {
namespace {

QFont capFont(KeycapSize size) { return monoFont(look::keycapMetrics(size).fontSize, QFont::DemiBold); }

}  // namespace

KeycapRow::KeycapRow(std::vector<std::string> labels, KeycapTint tint, KeycapSize size, QWidget* parent)
    : QWidget(parent), tint_(tint), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabels(std::move(labels));
}

void KeycapRow::setLabels(std::vector<std::string> labels) {
    // The same labels again cost nothing: no new layout, and the cached picture stays.
    if (labels == labels_) return;
    labels_ = std::move(labels);
    QString name;
    // Labels are joined with single spaces for screen readers, so "Ctrl" and "K" read as "Ctrl K".
    for (const auto& l : labels_) name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + oneLine(l);
    setAccessibleName(name);
    cacheKey_ = -1;
    updateGeometry();
    update();
}

void KeycapRow::setTint(KeycapTint tint) {
    tint_ = tint;
    cacheKey_ = -1;
    update();
}

std::vector<QRectF> KeycapRow::capRects() const {
    const QFontMetricsF fm(capFont(size_));
    std::vector<QRectF> out;
    double x = 0;
    for (const auto& label : labels_) {
        const auto e = look::keycapExtent(fm.horizontalAdvance(oneLine(label)), size_);
        // Widths round up to whole pixels, 20.3 to 21, so the text is not squeezed.
        const double w = std::ceil(e.width);
        out.emplace_back(x, 0, w, e.height);
        x += w + look::keycapSpacing;
    }
    return out;
}

QSize KeycapRow::sizeHint() const {
    const auto rects = capRects();
    if (rects.empty()) return {0, 0};
    const auto m = look::keycapMetrics(size_);
    // The height adds m.edge because the rectangles leave out the bottom edge, which would
    // otherwise be cut off.
    return {static_cast<int>(std::ceil(rects.back().right())), static_cast<int>(m.minSide + m.edge)};
}

// Rows are drawn often (the arrange-layer card holds a hundred caps) and change rarely, so
// each keeps its picture.
void KeycapRow::paintEvent(QPaintEvent*) {
    const double dpr = devicePixelRatioF();
    // Appearance is the lowest bit and the pixel ratio in hundredths sits above it: dark at 1.5
    // gives 1 + 150 * 2 = 301. A key is never negative, so -1 always forces a redraw.
    const int key = (appearanceOf(this) == look::Appearance::dark ? 1 : 0) + static_cast<int>(dpr * 100) * 2;
    if (key != cacheKey_ || cache_.size() != size() * dpr) {
        cache_ = QPixmap(size() * dpr);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter painter(&cache_);
        paintCaps(painter);
        cacheKey_ = key;
    }
    QPainter(this).drawPixmap(0, 0, cache_);
}

void KeycapRow::paintCaps(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const auto m = look::keycapMetrics(size_);
    const QColor tint = themeColor(look::keycapTintColor(tint_), this);
    const QColor border = tint_ == KeycapTint::neutral ? themeColor(look::ThemeColor::line, this) : themeColor(look::keycapTintColor(tint_), this, 0.7);
    QColor edge = tint;
    edge.setAlphaF(0.9f);
    p.setFont(capFont(size_));
    std::size_t i = 0;
    for (const QRectF& cap : capRects()) {
        QPainterPath shape;
        shape.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), m.radius, m.radius);
        // The edge goes down first, shifted by m.edge; the face then covers all but the strip
        // below it.
        p.fillPath(shape.translated(0, m.edge), edge);
        QLinearGradient face(cap.topLeft(), cap.bottomLeft());
        face.setColorAt(0, themeColor(look::ThemeColor::panel, this));
        face.setColorAt(1, themeColor(look::ThemeColor::bg2, this));
        p.fillPath(shape, face);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
        p.setPen(tint);
        p.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, oneLine(labels_[i++]));
    }
}

}  // namespace qb::ui
