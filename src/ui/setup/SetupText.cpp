// Setup texts; see SetupText.h.
#include "ui/setup/SetupText.h"

#include "ui/forms/SetupRail.h"

namespace qb::ui::SetupText {

// Makes the labels the setup steps share, with font and colour role fixed here so the steps look
// alike. Each label is created without a parent, so the caller must add it to a layout or
// otherwise take ownership. The number is used as given, without a range check.
kit::Label* eyebrow(int number) {
    QFont f = uiFont(11, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    auto* label = new kit::Label(QStringLiteral("STEP %1 OF %2").arg(number).arg(SetupRail::stepCount), f,
                                 look::ThemeColor::green);
    label->setObjectName("eyebrow");
    return label;
}

kit::Label* title(const QString& text) {
    auto* label = new kit::Label(text, kit::font(kit::Style::title2, QFont::Bold), look::ThemeColor::fg);
    label->setObjectName("stepTitle");
    label->setWrapping(true);
    return label;
}

kit::Label* lead(const QString& text) {
    auto* label = new kit::Label(text, kit::font(kit::Style::body), look::ThemeColor::mute);
    label->setWrapping(true);
    return label;
}

}  // namespace qb::ui::SetupText
