// Whether every text a window shows is drawn whole: each visible label's text measured with its
// own font against the box it is drawn in, each keycap row against the width its caps need, and
// each of them inside its parents (left and right; scrolling pages may run on downwards).
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/theme/Keycaps.h"

namespace qb::ui::test {

namespace detail {

inline std::string describe(const QWidget* widget, const QString& text) {
    const QString name = widget->objectName().isEmpty() ? QString::fromUtf8(widget->metaObject()->className())
                                                        : widget->objectName();
    return name.toStdString() + " \"" + text.toStdString() + "\"";
}

// The part of the widget its parents let show, left to right, in the window's coordinates; a
// scroll area's page is seen through its viewport.
inline bool insideParents(const QWidget* widget) {
    const QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint());
    const int left = at.x(), right = at.x() + widget->width();
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const QPoint p = parent->mapTo(window, QPoint());
        if (left < p.x() || right > p.x() + parent->width()) return false;
        if (parent == window) break;
    }
    return true;
}

}  // namespace detail

// The visible texts under `root` that are cut, each as "<object name> "<text>" <why>".
inline std::vector<std::string> clippedTexts(const QWidget* root) {
    std::vector<std::string> clipped;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(root));
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root->window()) || !widget->isVisible()) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
            const QFontMetrics metrics = label->fontMetrics();  // at the widget's own resolution
            const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                             -label->margin());
            // Measured from the top: centring in the tall measuring box would round the height.
            const int flags = static_cast<int>(label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop |
                              (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 100000), flags, label->text());
            if (needed.width() > box.width() || needed.height() > box.height()) {
                clipped.push_back(detail::describe(label, label->text()) + " needs " + std::to_string(needed.width()) +
                                  "x" + std::to_string(needed.height()) + ", has " + std::to_string(box.width()) + "x" +
                                  std::to_string(box.height()));
                continue;
            }
        } else if (const auto* caps = dynamic_cast<const KeycapRow*>(widget)) {
            if (caps->labels().empty()) continue;
            const QSize needed = caps->sizeHint();
            if (needed.width() > caps->width() || needed.height() > caps->height()) {
                clipped.push_back(detail::describe(caps, caps->accessibleName()) + " needs " +
                                  std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + ", has " +
                                  std::to_string(caps->width()) + "x" + std::to_string(caps->height()));
                continue;
            }
        } else {
            continue;
        }
        if (!detail::insideParents(widget)) {
            clipped.push_back(detail::describe(widget, widget->accessibleName().isEmpty()
                                                           ? (qobject_cast<const QLabel*>(widget)
                                                                  ? qobject_cast<const QLabel*>(widget)->text()
                                                                  : QString())
                                                           : widget->accessibleName()) +
                              " runs past the edge of its parent");
        }
    }
    return clipped;
}

}  // namespace qb::ui::test
