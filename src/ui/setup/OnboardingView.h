// The first-run setup window: the rail of six steps, the current step's content in a scrolling
// column, and Back and Continue. It also serves the re-grant form (the Accessibility step alone)
// and the probe mode that opens it on a chosen step. When window access turns on while its step
// shows, the window moves on by itself 0.65 s later; reached with access already on, the step
// waits for Continue.
#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ui/forms/AgentStepChoices.h"
#include "ui/kit/Subscription.h"

class QScrollArea;
class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui {

class RailRow;
class ThemeButton;

class OnboardingView : public QWidget {
public:
    // `probeStep` is the step asked for by QUILLBAY_SETUP_STEP, if any; the lists of agents and
    // terminals are found on this machine the first time the agent step shows.
    OnboardingView(AppModel& model, std::optional<std::int64_t> probeStep, QWidget* parent = nullptr);
    ~OnboardingView() override;

    // The window's size where the screen has room for it; on a smaller one the step scrolls
    // above Back and Continue, which stay in sight.
    QSize sizeHint() const override;

    int step() const { return step_; }
    QWidget* content() const { return content_; }
    const AgentStepChoices& agentChoices() const { return choices_; }
    bool advancePending() const { return advanceTimer_.isActive(); }
    // Finds the agents and terminals (tests hand in their own before the step shows).
    void setAgentChoiceSource(std::function<AgentStepChoices(const GeneralConfig&)> source);

    void goBack();
    void goOn();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void showStep(int step);
    // Gives the keyboard to the step just shown.
    void focusStep();
    void loadAgentChoices();
    void advanceFromAccessibility();

    AppModel& model_;
    std::optional<std::int64_t> probe_;
    int step_ = 0;
    int shownStep_ = -1000;
    bool appliedRegrant_ = false;
    bool accessibilityWasOn_ = false;
    std::string cliMessage_;
    AgentStepChoices choices_;
    bool loadedAgentChoices_ = false;
    std::function<AgentStepChoices(const GeneralConfig&)> choiceSource_;
    QTimer advanceTimer_;

    QWidget* brand_ = nullptr;
    bool shifted_ = false;
    std::array<RailRow*, 6> rail_{};
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    ThemeButton* back_;
    ThemeButton* continue_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
