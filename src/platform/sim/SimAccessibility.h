// Window access over the simulated model: reads answer with the model's values and the
// error a real desktop would give; every write and action is journalled with its result.
#pragma once

#include "platform/ports/AccessibilityPort.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimModel.h"
#include "platform/sim/SimThreads.h"

namespace qb::sim {

// Element kinds and what they answer:
// - system-wide: "AXFocusedWindow", "AXFocusedApplication".
// - application: "AXWindows", "AXEnhancedUserInterface" (settable, bool), "AXTitle" (name),
//   "AXRole", "AXFrontmost", "AXHidden", "AXFocusedWindow" (the focused window when it is
//   this application's). A terminated, missing or unresponsive application: cannotComplete.
// - window: "AXPosition", "AXSize", "AXMinimized", "AXFullScreen", "AXMain" (settable),
//   "AXRole", "AXSubrole", "AXTitle", "AXCloseButton"; action "AXRaise". A closed window:
//   invalidElement. Absent model values read as noValue; overrides win over the model.
// - close button: "AXRole", "AXSubrole"; action "AXPress" closes its window.
// Without the trust flag every call answers apiDisabled. Writes of the wrong type answer
// illegalArgument. Every write costs the window's writeCost on the clock.
class SimAccessibility : public port::AccessibilityPort {
public:
    SimAccessibility(SimModel& model, ManualClock& clock, SimThreads& threads, SimJournal& journal)
        : model_(model), clock_(clock), threads_(threads), journal_(journal) {}

    bool isProcessTrusted() override { return model_.accessibilityTrusted; }
    bool waylandSession() override { return model_.waylandSession; }
    port::AxElement systemWide() override;
    port::AxElement application(std::int32_t pid) override;
    port::AxError copyAttribute(port::AxElement element, std::string_view name, port::AxValue& out) override;
    port::AxError setAttribute(port::AxElement element, std::string_view name, const port::AxValue& value) override;
    port::AxError performAction(port::AxElement element, std::string_view action) override;
    std::optional<std::int32_t> pid(port::AxElement element) override;
    std::optional<std::int64_t> windowNumber(port::AxElement element) override;
    // The window's identity in the model, when it has one.
    std::optional<WindowIdentity> identity(port::AxElement element) override;
    std::optional<std::string> startupId(port::AxElement element) override;
    // The window's sizeHints in the model.
    std::optional<port::SizeHints> sizeHints(port::AxElement element) override;

private:
    port::AxError read(port::AxElement element, std::string_view name, port::AxValue& out);
    port::AxError readWindow(SimApp& app, SimWindow& window, std::string_view name, port::AxValue& out);
    port::AxError write(port::AxElement element, std::string_view name, const port::AxValue& value);
    port::AxError writeWindow(SimApp& app, SimWindow& window, std::string_view name, const port::AxValue& value);
    port::AxError act(port::AxElement element, std::string_view action);
    void journal(port::AxElement element, std::string_view name, const port::AxValue& value, port::AxError result,
                 double time);

    SimModel& model_;
    ManualClock& clock_;
    SimThreads& threads_;
    SimJournal& journal_;
};

}  // namespace qb::sim
