// Running applications of the simulated desktop; activations, hides and launches are
// journalled like window writes.
#pragma once

#include <functional>

#include "platform/ports/WorkspacePort.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimModel.h"
#include "platform/sim/SimThreads.h"

namespace qb::sim {

// activate(pid): the application becomes frontmost and unhidden; its main window (else its
// front window) gets the focus and comes to the front. hide(pid): hidden; when it was
// frontmost, the owner of the front-most visible window of another application takes over.
// Journal names: "activate", "hide" (on the application element), "openApplication" or
// "openApplicationInBackground" (value: the path), "openURL" (value: the address).
class SimWorkspace : public port::WorkspacePort {
public:
    SimWorkspace(SimModel& model, ManualClock& clock, SimThreads& threads, SimJournal& journal)
        : model_(model), clock_(clock), threads_(threads), journal_(journal) {}

    std::vector<port::RunningApp> runningApplications() override;
    std::optional<port::RunningApp> frontmostApplication() override;
    std::optional<port::RunningApp> runningApplication(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    bool hide(std::int32_t pid) override;
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override;
    // Journalled with failure, and no onOpenApplication, when the model says launches fail.
    std::optional<std::int32_t> openApplication(const std::string& path, bool activates) override;
    bool openURL(const std::string& url) override;
    std::int32_t currentPid() override { return model_.ownPid; }

    // Called after a launch is journalled, so a test can make the application appear.
    std::function<void(const std::string& path, bool activates)> onOpenApplication;

private:
    void journal(port::AxElement element, std::string name, port::AxValue value, port::AxError result);

    SimModel& model_;
    ManualClock& clock_;
    SimThreads& threads_;
    SimJournal& journal_;
};

}  // namespace qb::sim
