// Step mark; see StepMark.h.
#include "ui/setup/StepMark.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui {

using kit::Color;

StepMark::StepMark(int index, QWidget* parent) : QWidget(parent), index_(index) { setFixedSize(22, 22); }

void StepMark::setStep(int step) {
    if (step_ == step) return;
    step_ = step;
    update();
}

void StepMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SetupRail::Mark state = mark();
    QPainterPath box;
    box.addRoundedRect(QRectF(0.75, 0.75, 20.5, 20.5), 7, 7);
    const QColor outline = kit::color(state == SetupRail::Mark::ahead ? Color::mute : Color::green, this);
    if (state == SetupRail::Mark::done) p.fillPath(box, kit::color(Color::green, this));
    p.setPen(QPen(outline, 1.5));
    p.drawPath(box);
    p.setFont(kit::mono(11, QFont::Bold));
    p.setPen(state == SetupRail::Mark::done    ? kit::color(Color::onAccent, this)
             : state == SetupRail::Mark::current ? kit::color(Color::green, this)
                                                 : kit::color(Color::mute, this));
    p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, kit::qs(SetupRail::markText(index_, step_)));
}

}  // namespace qb::ui
