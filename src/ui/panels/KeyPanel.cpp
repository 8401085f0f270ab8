// The panel window and its placeholder content.
#include "ui/panels/KeyPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/chrome/ChromeContainer.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/WindowChromeInstaller.h"

namespace qb::ui {

namespace {

// Stands in for a panel whose view is not built yet: the title, centred.
QWidget* placeholder(const QString& title) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("panelPlaceholder"));
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(title, view);
    label->setObjectName(QStringLiteral("panelTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(uiFont(15, QFont::DemiBold));
    layout->addWidget(label);
    return view;
}

}  // namespace

KeyPanel::KeyPanel(const QString& title, QWidget* content) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("keyPanel"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);  // the host deletes it after the close notice
    setFocusPolicy(Qt::StrongFocus);
    fill();

    container_ = new ChromeContainer(this);
    container_->setContent(content ? content : placeholder(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);

    // The controller sizes the panel; the chrome never resizes it.
    WindowChromeInstaller::markPresized(this);
    WindowChromeInstaller::applyPanel(this);
}

void KeyPanel::fill() {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, themeColor(look::ThemeColor::win, this));
    setPalette(colours);
}

void KeyPanel::changeEvent(QEvent* event) {
    // The window colour follows a change of light and dark.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (palette().color(QPalette::Window) != themeColor(look::ThemeColor::win, this)) fill();
    }
    QWidget::changeEvent(event);
}

void KeyPanel::closeEvent(QCloseEvent* event) {
    if (auto notice = std::move(onWillClose)) {
        onWillClose = nullptr;
        notice();
    }
    event->accept();
}

}  // namespace qb::ui
