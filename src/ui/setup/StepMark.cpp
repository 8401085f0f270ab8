// Step mark; see StepMark.h.
#include "ui/setup/StepMark.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui {

using look::ThemeColor;

// Paints one step's box and text in colours chosen from its fixed index and the current step. The
// state is never stored: paintEvent() asks mark() each time, so setStep() only records the step
// and schedules a repaint.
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
    // The 1.5 wide pen straddles the path, 0.75 on either side, so a box from 0.75 to 21.25 puts
    // the outer edge at exactly 0 and 22, with nothing clipped.
    box.addRoundedRect(QRectF(0.75, 0.75, 20.5, 20.5), 7, 7);
    const QColor outline = themeColor(state == SetupRail::Mark::ahead ? ThemeColor::mute : ThemeColor::green, this);
    if (state == SetupRail::Mark::done) p.fillPath(box, themeColor(ThemeColor::green, this));
    p.setPen(QPen(outline, 1.5));
    p.drawPath(box);
    p.setFont(monoFont(11, QFont::Bold));
    // From here the pen colours the text; over the filled box it switches to onAccent.
    p.setPen(state == SetupRail::Mark::done    ? themeColor(ThemeColor::onAccent, this)
             : state == SetupRail::Mark::current ? themeColor(ThemeColor::green, this)
                                                 : themeColor(ThemeColor::mute, this));
    p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, kit::qs(SetupRail::markText(index_, step_)));
}

}  // namespace qb::ui
