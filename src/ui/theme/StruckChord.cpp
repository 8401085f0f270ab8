// Struck chord; see StruckChord.h.
#include "ui/theme/StruckChord.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {
namespace {

class Strike : public QWidget {
public:
    Strike(bool alwaysDark, QWidget* parent) : QWidget(parent), alwaysDark_(alwaysDark) {
        // Clicks and hovering reach the keycaps beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint, so the line follows a change of the look.
        const QColor colour = alwaysDark_ ? ui::themeColor(look::ThemeColor::warn, look::Appearance::dark)
                                          : ui::themeColor(look::ThemeColor::warn, this);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        const double y = height() / 2.0;
        // The ends stop 1 short of the sides, leaving room for the round caps of a pen 2 wide.
        p.drawLine(QPointF(1, y), QPointF(width() - 1, y));
    }

private:
    bool alwaysDark_;
};

}  // namespace

StruckChord::StruckChord(QWidget* keycaps, bool alwaysDark, QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(keycaps);
    // The strike stays out of the layout, so it adds nothing to the size; resizeEvent places it
    // over the keycaps.
    strike_ = new Strike(alwaysDark, this);
    setStruck(true);
}

void StruckChord::setStruck(bool struck) {
    setObjectName(struck ? QStringLiteral("heldChord") : QString());
    strike_->setVisible(struck);
}

// Asks isHidden rather than isVisible, so the answer is right even while the window itself is not
// shown.
bool StruckChord::struck() const { return !strike_->isHidden(); }

void StruckChord::resizeEvent(QResizeEvent*) {
    strike_->setGeometry(rect());
    // Keeps the line above the keycaps, which share the same parent.
    strike_->raise();
}

}  // namespace qb::ui
