// Clients close before the backend disconnects, and each test opens its own windows, so
// tests do not see each other's windows.
#include "X11Fixture.h"

#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/x11/X11Window.h"
#include "support/MachineDeadline.h"

namespace qb::x11test {

namespace {
// Only the exact value "true" counts: an unset CI, "1" or "TRUE" all give false.
bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}
}  // namespace

void X11Fixture::SetUp() {
    // Without a server the test fails under CI and is skipped elsewhere. Both macros return from
    // here, so desktop_ stays null and a derived SetUp has to check for either outcome before
    // using it.
    server_ = X11TestServer::shared();
    if (!server_) {
        if (underCi()) FAIL() << "X11 test server unavailable: " << X11TestServer::whyUnavailable();
        GTEST_SKIP() << "X11 test server unavailable: " << X11TestServer::whyUnavailable();
    }
    // Programs the backend launches find the test server the way they find a desktop's.
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    desktop_ = std::make_unique<x11::X11Desktop>(server_->display().c_str(), log_);
}

void X11Fixture::TearDown() {
    // The ids are copied out first, because clearing clients_ destroys the Client objects that
    // hold them.
    std::vector<xcb_window_t> windows;
    for (const auto& client : clients_) {
        windows.push_back(client->window);
        if (client->second != XCB_NONE) windows.push_back(client->second);
    }
    clients_.clear();
    // GoogleTest calls TearDown even after a skipped or failed SetUp. desktop_ is null then, and
    // both connection() and waitUntil() dereference it.
    if (!desktop_) return;
    // Wait for the manager to drop the windows, so the next test starts with a clean list.
    waitUntil([&] {
        // The list is fetched anew on each pass. The result of the wait is ignored, so a window
        // that lingers delays the teardown but does not fail the test.
        auto list = x11::X11Windows::clients(connection());
        return std::none_of(windows.begin(), windows.end(), [&](xcb_window_t w) {
            return std::find(list.begin(), list.end(), w) != list.end();
        });
    });
    desktop_.reset();
}

// Events are dispatched before the condition is tested, since conditions often read what the
// handlers recorded. The deadline comes last, so even a timeout of 0 dispatches and tests once.
bool X11Fixture::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    qb::test::MachineDeadline deadline(timeoutMs);
    while (true) {
        desktop_->dispatchPending();
        if (condition()) return true;
        if (deadline.expired()) return false;
        // The poll wakes early on backend traffic but sleeps at most 5 ms, because a condition may
        // depend on something these descriptors never signal, such as a file another program
        // writes.
        std::vector<pollfd> fds;
        for (int fd : desktop_->fileDescriptors()) fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 5);
    }
}

std::string X11Fixture::describe(xcb_window_t window) {
    auto list = x11::X11Windows::clients(connection());
    bool listed = std::find(list.begin(), list.end(), window) != list.end();
    bool extents = x11::X11Windows::cardinals(connection(), window, connection().atoms().frameExtents, XCB_ATOM_CARDINAL).has_value();
    // A window that is already gone gives a null reply, shown as -1 below; freeing null does
    // nothing. Otherwise parent_is_root is 1 or 0, and 0 means the window sits inside another one,
    // such as a manager's frame.
    auto attrs = xcb_get_window_attributes_reply(connection().xcb(), xcb_get_window_attributes(connection().xcb(), window), nullptr);
    auto tree = xcb_query_tree_reply(connection().xcb(), xcb_query_tree(connection().xcb(), window), nullptr);
    std::string extra = " map_state=" + std::to_string(attrs ? attrs->map_state : -1) + " parent_is_root=" + std::to_string(tree ? tree->parent == connection().root() : -1);
    std::free(attrs);
    std::free(tree);
    return extra + std::string(" listed=") + (listed ? "yes" : "no") + " extents=" + (extents ? "yes" : "no") +
           " clients=" + std::to_string(list.size()) + " wm=" + (x11::X11Windows::windowManagerPresent(connection()) ? "yes" : "no");
}

bool X11Fixture::managed(xcb_window_t window) {
    auto list = x11::X11Windows::clients(connection());
    if (std::find(list.begin(), list.end(), window) == list.end()) return false;
    return x11::X11Windows::cardinals(connection(), window, connection().atoms().frameExtents, XCB_ATOM_CARDINAL)
        .has_value();
}

// EXPECT is used throughout because ASSERT cannot return from a function with a result. After a
// failure the caller still gets a Client, perhaps with window left at XCB_NONE.
X11Fixture::Client& X11Fixture::openClient(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QB_X11_TEST_CLIENT);
    auto client = std::make_unique<Client>();
    client->process = std::make_unique<ChildProcess>(arguments, std::vector<std::string>{server_->displayEnvironment()}, true);
    auto line = client->process->readLine(15000);
    EXPECT_TRUE(line.has_value()) << "test client printed no window id";
    if (line) client->window = static_cast<xcb_window_t>(std::strtoul(line->c_str(), nullptr, 10));
    // The second id is read only with --also, as no second line is awaited otherwise. That window
    // must have frame extents even when --type is DOCK.
    if (std::find(arguments.begin(), arguments.end(), "--also") != arguments.end()) {
        auto more = client->process->readLine(15000);
        EXPECT_TRUE(more.has_value()) << "test client printed no second window id";
        if (more) client->second = static_cast<xcb_window_t>(std::strtoul(more->c_str(), nullptr, 10));
        EXPECT_TRUE(waitUntil([&] { return managed(client->second); })) << "window not managed: " << describe(client->second);
    }
    // A dock is listed but never framed: some managers (metacity) give it no frame extents.
    const auto type = std::find(arguments.begin(), arguments.end(), "--type");
    // The value must be its own argument: {"--type", "DOCK"} matches, "--type=DOCK" does not. The
    // end check comes before type[1] so that a trailing --type reads nothing past the vector.
    const bool dock = type != arguments.end() && type + 1 != arguments.end() && type[1] == "DOCK";
    EXPECT_TRUE(waitUntil([&] {
        if (!dock) return managed(client->window);
        const auto list = x11::X11Windows::clients(connection());
        return std::find(list.begin(), list.end(), client->window) != list.end();
    })) << "window not managed: " << describe(client->window);
    clients_.push_back(std::move(client));
    // The vector holds pointers, so this reference survives later opens and ends when TearDown
    // clears the list.
    return *clients_.back();
}

X11Fixture::Client& X11Fixture::openProgram(std::vector<std::string> argv, std::vector<std::string> environment) {
    auto client = std::make_unique<Client>();
    environment.push_back(server_->displayEnvironment());
    client->process = std::make_unique<ChildProcess>(argv, environment);
    // Such a program prints no window id, so its window is recognised by the process id recorded
    // on it. The first managed match in list order is taken, and the condition itself stores it.
    const pid_t pid = client->process->pid();
    EXPECT_TRUE(waitUntil([&] {
        for (xcb_window_t window : x11::X11Windows::clients(connection())) {
            if (x11::X11Windows::pid(connection(), window) == pid && managed(window)) {
                client->window = window;
                return true;
            }
        }
        return false;
    })) << argv[0] << " opened no managed window";
    clients_.push_back(std::move(client));
    return *clients_.back();
}

std::optional<port::Rect> X11Fixture::frameOf(const Client& client) {
    port::AxValue position, size;
    if (desktop_->accessibility().copyAttribute(client.element(), port::ax::position, position) != port::AxError::success ||
        desktop_->accessibility().copyAttribute(client.element(), port::ax::size, size) != port::AxError::success) {
        return std::nullopt;
    }
    auto p = std::get<port::Point>(position);
    auto s = std::get<port::Size>(size);
    return port::Rect{p.x, p.y, s.width, s.height};
}

bool X11Fixture::isActive(const Client& client) {
    // This asks once, without waiting; activation is asynchronous, so callers put it inside
    // waitUntil.
    return x11::X11Windows::activeWindow(connection()) == client.window;
}

}  // namespace qb::x11test
