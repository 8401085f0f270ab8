// Scrolling page; see ScrollPage.h.
#include "ui/kit/ScrollPage.h"

#include <QVBoxLayout>

#include "ui/kit/Surface.h"

namespace qb::ui::kit {

using look::ThemeColor;

// Sets up a scroll area around one surface whose column callers fill. The content is resizable, so
// it follows the viewport's width and no horizontal bar is needed; the layout is installed before
// setWidget, which takes ownership of the content.
ScrollPage::ScrollPage(int spacing, QMargins padding, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new Surface(ThemeColor::win);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(padding);
    column_->setSpacing(spacing);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

}  // namespace qb::ui::kit
