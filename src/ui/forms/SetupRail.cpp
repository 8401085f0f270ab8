// Setup window frame rules; see SetupRail.h.
#include "ui/forms/SetupRail.h"

#include <limits>
#include <string_view>

namespace qb::SetupRail {

// Derives the setup window's marks, buttons and step changes from an integer counter that the
// caller holds, and finds the app bundle around a program path. onContinue() and back() return the
// new counter instead of changing it, so the caller must store the result. Values outside the
// known steps are tolerated throughout: content() maps them to the welcome step while the counter
// keeps its value.
Mark mark(int index, int step) {
    if (index < step) return Mark::done;
    if (index == step) return Mark::current;
    return Mark::ahead;
}

std::string markText(int index, int step) {
    if (mark(index, step) == Mark::done) return "\xE2\x9C\x93";
    return std::to_string(index + 1);
}

std::string accessibleName(SetupStep step) {
    return std::string(SetupSteps::title(step)) + ", step " + std::to_string(SetupSteps::number(step)) + " of " +
           std::to_string(stepCount);
}

std::string continueTitle(int step, bool regranting) {
    return step == SetupSteps::rawValue(SetupStep::done) && !regranting ? "Start using Quillbay" : "Continue";
}

bool showsBack(int step, bool regranting) { return step >= 1 && !regranting; }

bool canContinue(int step, bool accessibilityOn) {
    // The permission matters on one step only, so the test passes at once on any other value.
    return step != SetupSteps::rawValue(SetupStep::accessibility) || accessibilityOn;
}

SetupStep content(int step) { return SetupSteps::fromRawValue(step).value_or(SetupStep::welcome); }

ContinueAction onContinue(int step, bool regranting) {
    ContinueAction action;
    action.nextStep = step;
    // Tested first, so the re-grant form neither stores the agent nor advances, even if the
    // counter stands on one of those steps.
    if (regranting) {
        action.regrantFinished = true;
        return action;
    }
    action.commitAgent = step == SetupSteps::rawValue(SetupStep::agentHotkey);
    if (step == SetupSteps::rawValue(SetupStep::done)) {
        action.finish = true;
    } else if (step < std::numeric_limits<int>::max()) {
        action.nextStep = step + 1;
    }
    return action;
}

// Step 0 gives -1, which content() still shows as the welcome step. Only the smallest int stays
// put, to avoid overflow.
int back(int step) { return step > std::numeric_limits<int>::min() ? step - 1 : step; }

}  // namespace qb::SetupRail

namespace qb::AppBundlePath {

namespace {
bool isBundle(std::string_view folder) {
    const std::size_t slash = folder.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    // The length test demands something before the suffix, so a folder named just ".app" is no
    // bundle.
    return name.size() > 4 && name.substr(name.size() - 4) == ".app";
}
}  // namespace

std::string applicationPath(const std::string& path) {
    std::string_view folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // Each round drops the last component: "/opt/Foo.app/bin/run" is tried, then
    // "/opt/Foo.app/bin", then "/opt/Foo.app" matches. A relative path ends the walk when no slash
    // is left.
    while (!folder.empty() && folder != "/") {
        if (isBundle(folder)) return std::string(folder);
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string_view::npos) break;
        folder = slash == 0 ? std::string_view("/") : folder.substr(0, slash);
    }
    // The unchanged argument is returned, including trailing slashes that were stripped for the
    // search.
    return path;
}

}  // namespace qb::AppBundlePath
