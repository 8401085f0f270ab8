// Setup window; see OnboardingView.h.
#include "ui/setup/OnboardingView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdlib>
#include <limits>
#include <unistd.h>

#include "app/AppModel.h"
#include "ui/chrome/ChromeContainer.h"
#include "core/setup/LinuxTerminals.h"
#include "core/setup/SetupLayout.h"
#include "ui/forms/SetupRail.h"
#include "ui/kit/DragSurface.h"
#include "ui/kit/Look.h"
#include "ui/kit/Surface.h"
#include "ui/setup/AccessibilityStep.h"
#include "ui/setup/AgentHotkeyStep.h"
#include "ui/setup/CommandLineStep.h"
#include "ui/setup/DoneStep.h"
#include "ui/setup/RailRow.h"
#include "ui/setup/SkillFileStep.h"
#include "ui/setup/WelcomeStep.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;

namespace {

constexpr int accessibilityStep = 1;

int clampedStep(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The agents on the PATH and the terminals installed here, preselected from the settings.
AgentStepChoices findChoices(const GeneralConfig& general, AppModel& model) {
    const char* path = std::getenv("PATH");
    auto agents = SetupChoices::installedAgents(path ? path : "", model.home(), [](const std::string& file) {
        return ::access(file.c_str(), X_OK) == 0;
    });
    return AgentStepChoices::load(general, std::move(agents), LinuxTerminals::installedHere(model.folders()),
                                  model.terminalName(LinuxTerminals::table().front().desktopId).value_or(""));
}

}  // namespace

OnboardingView::OnboardingView(AppModel& model, std::optional<std::int64_t> probeStep, QWidget* parent)
    : QWidget(parent), model_(model), probe_(probeStep) {
    setObjectName("onboardingView");
    step_ = probe_ ? clampedStep(*probe_) : 0;
    choiceSource_ = [this](const GeneralConfig& general) { return findChoices(general, model_); };

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* rail = new kit::Surface(ThemeColor::bg2, kit::Surface::Edge::right, this);
    rail->setObjectName("rail");
    rail->setFixedWidth(static_cast<int>(SetupLayout::railWidth));
    // The brand row reaches the rail's right edge: slid clear of the window buttons, its name
    // still fits whole. Everything below keeps the 18-pixel inset on both sides.
    auto* railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(18, 18, 0, 18);
    railColumn->setSpacing(4);
    brand_ = new QWidget(rail);
    brand_->setObjectName("brand");
    auto* brand = new QHBoxLayout(brand_);
    brand->setSpacing(8);
    brand->setContentsMargins(0, 0, 0, 16);
    brand->addWidget(new LogoView(18, false, brand_));
    auto* name = new kit::Label("Quillbay", uiFont(15, QFont::Bold), ThemeColor::fg, brand_);
    name->setObjectName("brandName");
    brand->addWidget(name);
    brand->addStretch(1);
    railColumn->addWidget(brand_);
    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 18, 0);
    steps->setSpacing(4);
    for (SetupStep s : SetupSteps::allCases) {
        auto* row = new RailRow(s, rail);
        rail_[static_cast<std::size_t>(SetupSteps::rawValue(s))] = row;
        steps->addWidget(row);
    }
    steps->addWidget(new kit::DragSurface(rail), 1);
    auto* note = new kit::Label("You can change everything later in Settings.", kit::font(kit::Style::caption2),
                                ThemeColor::mute, rail);
    note->setWrapping(true);
    steps->addWidget(note);
    railColumn->addLayout(steps, 1);
    root->addWidget(rail);

    auto* right = new kit::Surface(ThemeColor::win, kit::Surface::Edge::none, this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    scroll_ = new QScrollArea(right);
    scroll_->setObjectName("stepScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new kit::Surface(ThemeColor::win, kit::Surface::Edge::none);
    column_ = new QVBoxLayout(page);
    const int inset = static_cast<int>(SetupLayout::contentInset);
    column_->setContentsMargins(inset, static_cast<int>(SetupLayout::scrollTop), inset, 0);
    column_->setSpacing(static_cast<int>(SetupLayout::gap));
    column_->addStretch(1);
    scroll_->setWidget(page);
    rightColumn->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    const int vertical = static_cast<int>(SetupLayout::footerVertical);
    footer->setContentsMargins(16, vertical, 16, vertical);
    footer->setSpacing(8);  // its own: inside the column it would inherit the column's 0
    footer->addStretch(1);
    back_ = new ThemeButton("Back", ButtonKind::secondary, right);
    back_->setObjectName("back");
    continue_ = new ThemeButton("Continue", ButtonKind::primary, right);
    continue_->setObjectName("continue");
    continue_->setDefault(true);
    footer->addWidget(back_);
    footer->addWidget(continue_);
    rightColumn->addLayout(footer);
    root->addWidget(right, 1);

    connect(back_, &QPushButton::clicked, this, [this] { goBack(); });
    connect(continue_, &QPushButton::clicked, this, [this] { goOn(); });

    advanceTimer_.setSingleShot(true);
    advanceTimer_.setInterval(650);
    connect(&advanceTimer_, &QTimer::timeout, this, [this] { advanceFromAccessibility(); });

    accessibilityWasOn_ = model_.accessibilityOn();
    refresh();
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

OnboardingView::~OnboardingView() = default;

QSize OnboardingView::sizeHint() const {
    return {static_cast<int>(SetupLayout::windowWidth), static_cast<int>(SetupLayout::windowHeight)};
}

void OnboardingView::setAgentChoiceSource(std::function<AgentStepChoices(const GeneralConfig&)> source) {
    choiceSource_ = std::move(source);
}

void OnboardingView::showEvent(QShowEvent* event) {
    // The brand row moves clear of the panel's window buttons while they show.
    if (!shifted_ && window() != this) {
        shifted_ = true;
        PanelLeadingShift::apply(brand_);
    }
    // The re-grant form shows the Accessibility step alone; the jump happens once per window.
    if (!probe_ && model_.regrantingAccessibility() && !appliedRegrant_) {
        appliedRegrant_ = true;
        step_ = accessibilityStep;
        refresh();
    }
    QWidget::showEvent(event);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (continue_->isEnabled()) goOn();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::goBack() {
    step_ = SetupRail::back(step_);
    refresh();
}

void OnboardingView::goOn() {
    if (!SetupRail::canContinue(step_, model_.accessibilityOn())) return;
    const SetupRail::ContinueAction action = SetupRail::onContinue(step_, model_.regrantingAccessibility());
    if (action.regrantFinished) {
        model_.finishAccessibilityRegrant();
        return;
    }
    if (action.commitAgent) model_.applyAgentSetup(choices_.argv(), choices_.terminalSelection);
    if (action.finish) {
        model_.finishOnboarding();
        return;
    }
    // Reached with window access already on, the step says so and waits for Continue: moving
    // on at once would take it away before it could be read.
    step_ = action.nextStep;
    refresh();
}

void OnboardingView::refresh() {
    const bool on = model_.accessibilityOn();
    // Only a change to on counts, and only while the Accessibility step shows.
    if (on && !accessibilityWasOn_ && step_ == accessibilityStep) advanceTimer_.start();
    accessibilityWasOn_ = on;
    // An advance still pending when the user leaves the step has nothing left to do.
    if (step_ != accessibilityStep) advanceTimer_.stop();

    for (RailRow* row : rail_) row->setStep(step_);
    const bool regranting = model_.regrantingAccessibility();
    back_->setVisible(SetupRail::showsBack(step_, regranting));
    continue_->setText(kit::qs(SetupRail::continueTitle(step_, regranting)));
    continue_->updateGeometry();
    continue_->setEnabled(SetupRail::canContinue(step_, on));

    if (step_ != shownStep_) {
        showStep(step_);
    } else if (auto* welcome = dynamic_cast<WelcomeStep*>(content_)) {
        welcome->refresh();
    } else if (auto* access = dynamic_cast<AccessibilityStep*>(content_)) {
        access->refresh();
    } else if (auto* skills = dynamic_cast<SkillFileStep*>(content_)) {
        skills->refresh();
    } else if (auto* agent = dynamic_cast<AgentHotkeyStep*>(content_)) {
        agent->refresh();
    } else if (auto* done = dynamic_cast<DoneStep*>(content_)) {
        done->refresh();
    }
}

void OnboardingView::showStep(int step) {
    shownStep_ = step;
    if (content_) {
        column_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    switch (SetupRail::content(step)) {
        case SetupStep::welcome: content_ = new WelcomeStep(model_); break;
        case SetupStep::accessibility: content_ = new AccessibilityStep(model_); break;
        case SetupStep::commandLine: content_ = new CommandLineStep(model_, cliMessage_); break;
        case SetupStep::skillFile: content_ = new SkillFileStep(model_); break;
        case SetupStep::agentHotkey:
            loadAgentChoices();
            content_ = new AgentHotkeyStep(model_, choices_);
            break;
        case SetupStep::done: content_ = new DoneStep(model_); break;
    }
    column_->insertWidget(0, content_);
    content_->show();
    focusStep();
}

void OnboardingView::focusStep() {
    // The old step's focused control went with it; without a new one Return would reach the
    // window and no further. The step's field takes typing at once; without one the scroller
    // holds the focus. Both hand Return on to Continue.
    for (QLineEdit* field : content_->findChildren<QLineEdit*>()) {
        if (field->isVisibleTo(this) && field->isEnabled()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    scroll_->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::loadAgentChoices() {
    if (loadedAgentChoices_) return;
    loadedAgentChoices_ = true;
    choices_ = choiceSource_(model_.config().general);
}

void OnboardingView::advanceFromAccessibility() {
    if (step_ != accessibilityStep || !model_.accessibilityOn()) return;
    // There is no system settings window to close on this desktop; the flag is only cleared.
    if (model_.systemSettingsOpenedBySetup()) model_.setSystemSettingsOpenedBySetup(false);
    model_.bringSetupToFront();
    if (model_.regrantingAccessibility()) {
        model_.finishAccessibilityRegrant();
    } else {
        step_ = 2;
        refresh();
    }
}

}  // namespace qb::ui
