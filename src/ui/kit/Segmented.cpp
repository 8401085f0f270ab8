// Segmented picker; see Segmented.h.
#include "ui/kit/Segmented.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

using look::ThemeColor;

namespace {

// Builds a segmented picker from checkable buttons in an exclusive group. The group holds the
// selection, with each segment's index as its id, so selecting, querying and the pick callback all
// speak in indexes. The outer widget paints the track, and the checked segment paints a raised
// panel over it while the others leave it showing.
class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setFont(kit::font(Style::body, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(84, 26);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            // The inset keeps the panel's outline 1 px clear of the segment's bounds, so the track
            // shows around it.
            path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
            p.fillPath(path, themeColor(ThemeColor::panel, this));
            p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
            p.drawPath(path);
        }
        p.setPen(isChecked() ? themeColor(ThemeColor::fg, this) : themeColor(ThemeColor::mute, this));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

Segmented::Segmented(const QStringList& titles, QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    // Checking one segment unchecks the previous one, and clicking the checked one can't clear it.
    group_->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i], this);
        // Gives each segment a name to look it up by: "Dark" becomes "segment-dark".
        segment->setObjectName(QStringLiteral("segment-") + titles[i].toLower());
        group_->addButton(segment, i);
        row->addWidget(segment);
    }
    // idClicked also fires for a click on the segment already selected, so the callback can
    // receive the same index twice in a row.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (picked_) picked_(id);
    });
}

void Segmented::setSelected(int index) {
    // An index outside the titles finds no button and leaves the selection as it is.
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

// -1 until a segment is selected, since the constructor checks none.
int Segmented::selected() const { return group_->checkedId(); }

// Null for an index outside the titles; the segment stays owned by this widget.
QAbstractButton* Segmented::segment(int index) const { return group_->button(index); }

void Segmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, themeColor(ThemeColor::bg2, this));
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(path);
}

}  // namespace qb::ui::kit
