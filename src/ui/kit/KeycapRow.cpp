// Key caps; see KeycapRow.h.
#include "ui/kit/KeycapRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/look/ThemeGeometry.h"
#include "ui/kit/Look.h"

namespace qb::ui::kit {
namespace {

// Measures and paints a row of key caps from one set of metrics per size. sizeHint and paintEvent
// both take their widths from capWidth and use the same gap, so the painted row fits the size the
// layout gave it. New labels enter through setLabels, which asks for a new layout and a repaint.
struct Metrics {
    double font, side, pad, radius, edge;
};

Metrics metrics(KeycapSize size) {
    // The cast goes by value, so both KeycapSize enums must keep their sizes in the same order.
    const auto m = look::keycapMetrics(static_cast<look::KeycapSize>(size));
    return {m.fontSize, m.minSide, m.padding, m.radius, m.edge};
}

}  // namespace

KeycapRow::KeycapRow(KeycapTint tint, KeycapSize size, QWidget* parent) : QWidget(parent), tint_(tint), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KeycapRow::setLabels(std::vector<std::string> labels) {
    // Unchanged labels cost neither a layout pass nor a repaint.
    if (labels == labels_) return;
    labels_ = std::move(labels);
    setAccessibleName(qs([this] {
        std::string all;
        // Joins the labels with spaces for screen readers: "Ctrl" and "K" become "Ctrl K".
        for (const auto& l : labels_) all += (all.empty() ? "" : " ") + l;
        return all;
    }()));
    // The size policy is fixed, so without this the layout would keep the old width.
    updateGeometry();
    update();
}

double KeycapRow::capWidth(const std::string& label) const {
    const Metrics m = metrics(size_);
    const QFontMetricsF fm(kit::font(m.font, QFont::DemiBold));
    // Short labels get a square cap. With a side of 20 and a pad of 5, text 8 wide needs 18 and
    // gets 20, while text 30 wide gets 40.
    return std::max(m.side, fm.horizontalAdvance(qs(label)) + 2 * m.pad);
}

QSize KeycapRow::sizeHint() const {
    if (labels_.empty()) return {0, 0};
    const Metrics m = metrics(size_);
    double width = 0;
    for (const auto& label : labels_) width += capWidth(label);
    // One gap fewer than caps: three caps of 20 make 66. The early return for no labels matters
    // here, as size() - 1 is unsigned and would wrap around at zero.
    width += 3.0 * static_cast<double>(labels_.size() - 1);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(m.side + m.edge))};
}

void KeycapRow::paintEvent(QPaintEvent*) {
    if (labels_.empty()) return;
    const Metrics m = metrics(size_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = kit::font(m.font, QFont::DemiBold);
    p.setFont(f);
    Color accent = Color::fg;
    switch (tint_) {
        case KeycapTint::neutral: accent = Color::fg; break;
        case KeycapTint::green: accent = Color::green; break;
        case KeycapTint::blue: accent = Color::blue; break;
        case KeycapTint::violet: accent = Color::violet; break;
    }
    const bool neutral = tint_ == KeycapTint::neutral;
    double x = 0;
    for (const auto& label : labels_) {
        const double w = capWidth(label);
        const QRectF cap(x + 0.5, 0.5, w - 1, m.side - 1);
        QPainterPath edge;
        // The edge is the cap's shape moved down and painted first, so a strip of it shows below
        // the face; sizeHint adds m.edge to the height for it.
        edge.addRoundedRect(cap.translated(0, m.edge), m.radius, m.radius);
        p.fillPath(edge, neutral ? color(Color::line, this) : color(accent, this, 0.45));
        QPainterPath face;
        face.addRoundedRect(cap, m.radius, m.radius);
        p.fillPath(face, neutral ? color(Color::field, this) : color(accent, this, isDark(this) ? 0.16 : 0.10));
        p.setPen(QPen(neutral ? color(Color::line, this) : color(accent, this, 0.55), 1));
        p.drawPath(face);
        p.setPen(neutral ? color(Color::fg, this) : color(accent, this));
        p.drawText(cap, Qt::AlignCenter, qs(label));
        // The 3 must match the gap in sizeHint, or the last cap is cut off or leaves space.
        x += w + 3;
    }
}

}  // namespace qb::ui::kit
