// Simulated window access. Errors follow what a real desktop answers, so the engine's
// "unreadable attribute" branches are reachable in tests.
#include "platform/sim/SimAccessibility.h"

#include "platform/ports/AxNames.h"
#include "platform/sim/SimElements.h"

namespace qb::sim {

using port::AxError;
using port::AxValue;
using elements::Kind;

namespace {

// An absent model value becomes noValue and leaves `out` untouched; a present one is copied out.
template <typename T>
AxError give(const std::optional<T>& value, AxValue& out) {
    if (!value) return AxError::noValue;
    out = *value;
    return AxError::success;
}

// Takes an AxValue by value so that a string, bool or other alternative converts at the call,
// which lets a caller fill `out` and return success in one expression.
AxError answer(AxValue& out, AxValue value) {
    out = std::move(value);
    return AxError::success;
}

// The application answers for its elements only while it runs and responds.
AxError reachable(const SimApp* app) {
    // The null test comes first, so callers can pass a lookup result straight in; after success
    // they may dereference the pointer.
    if (!app || app->terminated || app->unresponsive) return AxError::cannotComplete;
    return AxError::success;
}

}  // namespace

port::AxElement SimAccessibility::systemWide() { return elements::systemWide(); }

// No lookup happens here: a pid the model lacks still gets an element, and reading or writing an
// attribute through it answers cannotComplete.
port::AxElement SimAccessibility::application(std::int32_t pid) { return elements::application(pid); }

// Attribute reads pass through here: trust check, due writes, then the lookup by element kind.
// `out` is emptied first, so the early apiDisabled return leaves no old value behind.
port::AxError SimAccessibility::copyAttribute(port::AxElement element, std::string_view name, AxValue& out) {
    out = std::monostate{};
    if (!model_.accessibilityTrusted) return AxError::apiDisabled;
    // Geometry writes wait in the model's queue until they are due; without this step a read after
    // that time could still return the old frame.
    model_.settle(clock_.now());
    AxError result = read(element, name, out);
    if (result != AxError::success) out = std::monostate{};
    return result;
}

// The handle's kind picks the branch. The id is a pid for an application, but a window number for
// both a window and its close button.
AxError SimAccessibility::read(port::AxElement element, std::string_view name, AxValue& out) {
    std::int64_t id = elements::idOf(element);
    switch (elements::kindOf(element)) {
        case Kind::systemWide: {
            if (name == port::ax::focusedWindow) {
                if (!model_.focusedWindow) return AxError::noValue;
                SimApp* owner = model_.ownerOf(*model_.focusedWindow);
                // The model can still name a focused window whose application has terminated; that
                // reads as no focus.
                if (!owner || owner->terminated) return AxError::noValue;
                out = elements::window(*model_.focusedWindow);
                return AxError::success;
            }
            if (name == "AXFocusedApplication") {
                const SimApp* app = model_.frontmostPid ? model_.findApp(*model_.frontmostPid) : nullptr;
                if (!app || app->terminated) return AxError::noValue;
                out = elements::application(app->pid);
                return AxError::success;
            }
            return AxError::attributeUnsupported;
        }
        case Kind::application: {
            // The cast keeps the low 32 bits, so a pid of -1, packed as 56 one-bits, comes back as
            // -1.
            SimApp* app = model_.findApp(static_cast<std::int32_t>(id));
            // Tested before the name, so even an unknown attribute answers cannotComplete while
            // the application is gone or unresponsive.
            if (AxError e = reachable(app); e != AxError::success) return e;
            if (name == port::ax::windows) {
                std::vector<port::AxElement> list;
                // Keeps the order of the application's own list. An application without windows
                // gives success with an empty list, not noValue.
                for (const auto& window : app->windows) list.push_back(elements::window(window.number));
                out = std::move(list);
                return AxError::success;
            }
            if (name == port::ax::enhancedUserInterface) {
                // An unset optional and a stored monostate both count as absent.
                if (!app->enhancedUserInterface || std::holds_alternative<std::monostate>(*app->enhancedUserInterface)) {
                    return AxError::noValue;
                }
                out = *app->enhancedUserInterface;
                return AxError::success;
            }
            if (name == port::ax::title) return answer(out, app->name);
            if (name == port::ax::role) return answer(out, std::string(port::ax::roleApplication));
            // An empty frontmostPid compares unequal to a pid, so with no frontmost application
            // this answers false rather than noValue.
            if (name == "AXFrontmost") return answer(out, (model_.frontmostPid == app->pid));
            if (name == "AXHidden") return answer(out, app->hidden);
            if (name == port::ax::focusedWindow) {
                if (!model_.focusedWindow || model_.ownerOf(*model_.focusedWindow) != app) return AxError::noValue;
                out = elements::window(*model_.focusedWindow);
                return AxError::success;
            }
            return AxError::attributeUnsupported;
        }
        case Kind::window: {
            SimWindow* window = model_.findWindow(id);
            // The window is looked up before its application is tested, so a closed window gives
            // invalidElement, while cannotComplete means the window is still in the model but its
            // application does not answer.
            if (!window) return AxError::invalidElement;
            SimApp* app = model_.ownerOf(id);
            if (AxError e = reachable(app); e != AxError::success) return e;
            return readWindow(*app, *window, name, out);
        }
        case Kind::closeButton: {
            SimWindow* window = model_.findWindow(id);
            // The button has no record of its own: its element is valid only while the window
            // exists and hasCloseButton is set.
            if (!window || !window->hasCloseButton) return AxError::invalidElement;
            if (AxError e = reachable(model_.ownerOf(id)); e != AxError::success) return e;
            if (name == port::ax::role) return answer(out, std::string(port::ax::roleButton));
            if (name == port::ax::subrole) return answer(out, std::string(port::ax::subroleCloseButton));
            return AxError::attributeUnsupported;
        }
        case Kind::none: break;
    }
    return AxError::invalidElement;
}

AxError SimAccessibility::readWindow(SimApp& app, SimWindow& window, std::string_view name, AxValue& out) {
    // An override can supply a name the code below does not know, and its value type is not
    // checked. A stored monostate forces noValue even where the model has a value.
    if (auto it = window.overrides.find(name); it != window.overrides.end()) {
        if (std::holds_alternative<std::monostate>(it->second)) return AxError::noValue;
        out = it->second;
        return AxError::success;
    }
    if (name == port::ax::position) {
        if (!window.frame) return AxError::noValue;
        out = window.frame->origin();
        return AxError::success;
    }
    if (name == port::ax::size) {
        if (!window.frame) return AxError::noValue;
        out = window.frame->size();
        return AxError::success;
    }
    if (name == port::ax::role) return give(window.role, out);
    if (name == port::ax::subrole) {
        // The stored subrole counts only when the window has neither types nor a transientFor;
        // otherwise the subrole is derived. With transientFor 7 and no window 7 in the model, it
        // is still derived, but with hasParent false.
        if (window.types.empty() && !window.transientFor) return give(window.subrole, out);
        const bool hasParent = window.transientFor && model_.findWindow(*window.transientFor);
        return answer(out, std::string(port::subroleOf(window.types, hasParent, window.modal)));
    }
    if (name == port::ax::minimized) return give(window.minimized, out);
    if (name == port::ax::fullScreen) return give(window.fullScreen, out);
    if (name == port::ax::title) return give(window.title, out);
    if (name == port::ax::closeButton) {
        if (!window.hasCloseButton) return AxError::noValue;
        out = elements::closeButton(window.number);
        return AxError::success;
    }
    if (name == port::ax::main) {
        // Without a recorded main window, the application's front window stands in. If there is
        // none either, the empty optional compares unequal and the answer is false.
        std::optional<std::int64_t> main = app.mainWindow ? app.mainWindow : model_.frontWindowOf(app.pid);
        out = main == window.number;
        return AxError::success;
    }
    return AxError::attributeUnsupported;
}

// The time is taken before the write because write() moves the clock by writeCost: a call at
// 1000.0 with a cost of 0.02 is journalled at 1000.0 though the clock then reads 1000.02. Refused
// calls are journalled too.
port::AxError SimAccessibility::setAttribute(port::AxElement element, std::string_view name, const AxValue& value) {
    double time = clock_.now();
    AxError result = model_.accessibilityTrusted ? write(element, name, value) : AxError::apiDisabled;
    journal(element, name, value, result, time);
    return result;
}

AxError SimAccessibility::write(port::AxElement element, std::string_view name, const AxValue& value) {
    std::int64_t id = elements::idOf(element);
    switch (elements::kindOf(element)) {
        case Kind::application: {
            SimApp* app = model_.findApp(static_cast<std::int32_t>(id));
            if (AxError e = reachable(app); e != AxError::success) return e;
            if (name != port::ax::enhancedUserInterface) return AxError::attributeUnsupported;
            if (!std::holds_alternative<bool>(value)) return AxError::illegalArgument;
            app->enhancedUserInterface = value;
            return AxError::success;
        }
        case Kind::window: {
            SimWindow* window = model_.findWindow(id);
            if (!window) return AxError::invalidElement;
            SimApp* app = model_.ownerOf(id);
            if (AxError e = reachable(app); e != AxError::success) return e;
            AxError result = writeWindow(*app, *window, name, value);
            // Charged after writeWindow, so a geometry write's due time counts from the start of
            // the call. With a latency of 0.05 and a cost of 0.02, a write at 1000.0 is due at
            // 1000.05 and the caller resumes at 1000.02. Writes that writeWindow rejects cost the
            // same; those refused earlier cost nothing.
            clock_.advance(window->writeCost);
            return result;
        }
        case Kind::systemWide:
        case Kind::closeButton: return AxError::attributeUnsupported;
        case Kind::none: break;
    }
    return AxError::invalidElement;
}

AxError SimAccessibility::writeWindow(SimApp& app, SimWindow& window, std::string_view name, const AxValue& value) {
    bool geometry = name == port::ax::position || name == port::ax::size;
    if (name == port::ax::position && !std::holds_alternative<port::Point>(value)) return AxError::illegalArgument;
    if (name == port::ax::size && !std::holds_alternative<port::Size>(value)) return AxError::illegalArgument;
    bool flag = name == port::ax::minimized || name == port::ax::fullScreen || name == port::ax::main;
    if (!geometry && !flag) return AxError::attributeUnsupported;
    if (flag && !std::holds_alternative<bool>(value)) return AxError::illegalArgument;
    // A frozen window reports success but changes nothing, so a caller only notices by reading
    // back. It comes after the checks above, so bad names and types still fail.
    if (window.frozen) return AxError::success;

    if (geometry) {
        // Writes take effect in order; a later write never overtakes a pending one.
        double due = clock_.now() + window.writeLatency;
        model_.queueWrite(window, {due, std::string(name), value});
        // Carries out what is already due, so that a write without latency shows its effect before
        // the call returns.
        model_.settle(clock_.now());
        return AxError::success;
    }
    bool on = std::get<bool>(value);
    if (name == port::ax::minimized) {
        window.minimized = on;
        // Minimizing the focused window leaves the desktop with no focused window; no other window
        // is chosen, and writing false later does not bring the focus back.
        if (on && model_.focusedWindow == window.number) model_.focusedWindow.reset();
    } else if (name == port::ax::fullScreen) {
        window.fullScreen = on;
    } else if (on) {
        app.mainWindow = window.number;
        // Becoming the main window moves the focus only inside the frontmost application; in
        // others just mainWindow changes. The stacking order is left alone, unlike with the raise
        // action.
        if (model_.frontmostPid == app.pid) model_.focusedWindow = window.number;
    } else if (app.mainWindow == window.number) {
        // Writing false matters only for the recorded main window; after that, reads of the
        // attribute fall back to the application's front window.
        app.mainWindow.reset();
    }
    return AxError::success;
}

// Journalled like a write, with an empty value and the time before act() charges its cost.
port::AxError SimAccessibility::performAction(port::AxElement element, std::string_view action) {
    double time = clock_.now();
    AxError result = model_.accessibilityTrusted ? act(element, action) : AxError::apiDisabled;
    journal(element, action, std::monostate{}, result, time);
    return result;
}

AxError SimAccessibility::act(port::AxElement element, std::string_view action) {
    std::int64_t id = elements::idOf(element);
    Kind kind = elements::kindOf(element);
    // A handle of kind none is no element at all, whereas the system-wide and application elements
    // exist but take no actions.
    if (kind != Kind::window && kind != Kind::closeButton) {
        return kind == Kind::none ? AxError::invalidElement : AxError::actionUnsupported;
    }
    SimWindow* window = model_.findWindow(id);
    if (!window || (kind == Kind::closeButton && !window->hasCloseButton)) return AxError::invalidElement;
    SimApp* app = model_.ownerOf(id);
    if (AxError e = reachable(app); e != AxError::success) return e;
    // Each of the two kinds accepts exactly one action; raising through a button or pressing a
    // window is unsupported.
    std::string_view expected = kind == Kind::window ? port::ax::raiseAction : port::ax::pressAction;
    if (action != expected) return AxError::actionUnsupported;
    // Copied now because closing the window below leaves the pointer unusable when the cost is
    // charged.
    double cost = window->writeCost;
    // As with writes, a frozen window answers success and charges the cost but stays as it is.
    if (!window->frozen) {
        if (kind == Kind::window) {
            model_.bringToFront(id);
            app->mainWindow = id;
            // Raising does not make another application frontmost, so the focus follows only when
            // this one already is.
            if (model_.frontmostPid == app->pid) model_.focusedWindow = id;
        } else {
            model_.closeWindow(id);  // `window` and `app` dangle from here on
        }
    }
    clock_.advance(cost);
    return AxError::success;
}

// Only the model's records count here: a terminated or unresponsive application still gives its
// pid while it is listed. A closed window has no owner and gives nullopt.
std::optional<std::int32_t> SimAccessibility::pid(port::AxElement element) {
    std::int64_t id = elements::idOf(element);
    switch (elements::kindOf(element)) {
        case Kind::application:
            if (model_.findApp(static_cast<std::int32_t>(id))) return static_cast<std::int32_t>(id);
            return std::nullopt;
        case Kind::window:
        case Kind::closeButton:
            if (SimApp* app = model_.ownerOf(id)) return app->pid;
            return std::nullopt;
        default: return std::nullopt;
    }
}

// The number is in the handle already, but it is returned only while the model has that window. A
// close button gives nullopt although it carries its window's number.
std::optional<std::int64_t> SimAccessibility::windowNumber(port::AxElement element) {
    if (elements::kindOf(element) != Kind::window) return std::nullopt;
    std::int64_t id = elements::idOf(element);
    if (!model_.findWindow(id)) return std::nullopt;
    return id;
}

// nullopt can mean a wrong element kind, a closed window or a window without an identity; callers
// cannot tell these apart.
std::optional<WindowIdentity> SimAccessibility::identity(port::AxElement element) {
    if (elements::kindOf(element) != Kind::window) return std::nullopt;
    const SimWindow* window = model_.findWindow(elements::idOf(element));
    if (!window) return std::nullopt;
    return window->identity;
}

// Needs a window element that is still in the model, as identity() does.
std::optional<std::string> SimAccessibility::startupId(port::AxElement element) {
    if (elements::kindOf(element) != Kind::window) return std::nullopt;
    const SimWindow* window = model_.findWindow(elements::idOf(element));
    if (!window) return std::nullopt;
    return window->startupId;
}

std::optional<port::SizeHints> SimAccessibility::sizeHints(port::AxElement element) {
    if (elements::kindOf(element) != Kind::window) return std::nullopt;
    const SimWindow* window = model_.findWindow(elements::idOf(element));
    if (!window) return std::nullopt;
    return window->sizeHints;
}

// The caller passes the time because the clock may have moved during the call. The name is copied
// into a string, since the view need not outlive the call.
void SimAccessibility::journal(port::AxElement element, std::string_view name, const AxValue& value, AxError result,
                               double time) {
    journal_.add({time, threads_.current(), element, std::string(name), value, result});
}

}  // namespace qb::sim
