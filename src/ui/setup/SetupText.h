// The setup steps' shared texts: the step eyebrow, titles and wrapped leads.
#pragma once

#include <QString>

#include "ui/kit/Look.h"

namespace qb::ui::SetupText {

// "STEP <n> OF 6" in 11 px semibold green, tracked 1.1.
kit::Label* eyebrow(int number);
// A step title in the title-2 style, bold.
kit::Label* title(const QString& text);
// A muted paragraph that wraps.
kit::Label* lead(const QString& text);

}  // namespace qb::ui::SetupText
