// Scrolling page; see ScrollPage.h.
#include "ui/kit/ScrollPage.h"

#include <QVBoxLayout>

#include "ui/kit/Surface.h"

namespace qb::ui::kit {

ScrollPage::ScrollPage(int spacing, QMargins padding, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new Surface(Color::win);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(padding);
    column_->setSpacing(spacing);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

}  // namespace qb::ui::kit
