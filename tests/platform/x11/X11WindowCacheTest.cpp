// The window cache: no request while nothing changes, and after a change made behind its back
// (a move, a new title, a closed window) never the old answer once it has synced; a write of
// our own sends the next read to the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "X11Fixture.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11test {
namespace {

class X11WindowCacheTest : public X11Fixture {
protected:
    x11::X11WindowCache& cache() { return connection().windows(); }

    // The requests the cache's connection sent while `body` ran.
    long requestsDuring(const std::function<void()>& body) {
        xcb_connection_t* c = cache().connection().xcb();
        const std::uint32_t before = xcb_no_operation(c).sequence;
        body();
        return static_cast<long>(xcb_no_operation(c).sequence - before) - 1;
    }

    // A round trip on the backend's own connection: the server has handled what it sent.
    void roundTrip() {
        xcb_connection_t* c = connection().xcb();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // Asks the manager, as a pager would, to move the window's frame to x, y.
    void moveBehindItsBack(xcb_window_t window, int x, int y) {
        x11::X11Windows::sendRootMessage(connection(), window, connection().atoms().moveResizeWindow,
                                         1 | (1u << 8) | (1u << 9) | (2u << 12), static_cast<std::uint32_t>(x),
                                         static_cast<std::uint32_t>(y));
        connection().flush();
    }
};

TEST_F(X11WindowCacheTest, AtRestAListingCostsItsRoundTripAndNothingMore) {
    Client& first = openClient({"--title", "First", "--geometry", "300x200+100+100"});
    Client& second = openClient({"--title", "Second", "--geometry", "300x200+500+100"});
    cache().sync();
    ASSERT_TRUE(cache().window(first.window));
    ASSERT_TRUE(cache().window(second.window));
    EXPECT_EQ(cache().window(first.window)->title, "First");

    const auto listing = [&] {
        cache().sync();
        for (xcb_window_t id : cache().frontToBack()) cache().window(id);
        cache().stackedWindows();
        cache().clients();
        cache().activeWindow();
        cache().window(first.window);
    };
    // Once the manager has settled (focus and stacking of the new windows), a listing sends
    // its round trip and nothing else, however often it runs.
    ASSERT_TRUE(waitUntil([&] { return requestsDuring(listing) == 1; }));
    EXPECT_EQ(requestsDuring(listing), 1);
    EXPECT_EQ(requestsDuring(listing), 1);
    // The kept list is the same list while nothing changed.
    EXPECT_EQ(cache().stackedWindows(), cache().stackedWindows());
    // The ports read through it: the window list asks for nothing but its sync either, once
    // it has read the current desktop.
    desktop().windowServer().windowList(true, true);
    EXPECT_EQ(requestsDuring([&] { desktop().windowServer().windowList(true, true); }), 1);
}

TEST_F(X11WindowCacheTest, ChangesMadeBehindItsBackAreSeenAfterASync) {
    Client& client = openClient({"--title", "Before", "--geometry", "300x200+100+100"});
    cache().sync();
    const auto before = cache().window(client.window);
    ASSERT_TRUE(before);

    // A move by the manager: once the server has the new frame, a synced cache has it too.
    moveBehindItsBack(client.window, 420, 260);
    ASSERT_TRUE(waitUntil([&] {
        auto now = x11::X11Window::read(connection(), client.window);
        return now && now->outerFrame().x == 420 && now->outerFrame().y == 260;
    }));
    cache().sync();
    const auto moved = cache().window(client.window);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->outerFrame(), x11::X11Window::read(connection(), client.window)->outerFrame());
    EXPECT_EQ(moved->title, "Before");
    // The kept front-to-back list holds the moved window, not the record it was built with.
    const auto inList = [&]() -> std::shared_ptr<const x11::X11Window> {
        for (const auto& window : *cache().stackedWindows()) {
            if (window->id == client.window) return window;
        }
        return nullptr;
    };
    ASSERT_TRUE(inList());
    EXPECT_EQ(inList()->outerFrame(), moved->outerFrame());

    // A new title set by someone else.
    const std::string title = "After";
    xcb_change_property(connection().xcb(), XCB_PROP_MODE_REPLACE, client.window, connection().atoms().wmName,
                        connection().atoms().utf8String, 8, static_cast<std::uint32_t>(title.size()), title.data());
    roundTrip();
    cache().sync();
    EXPECT_EQ(cache().window(client.window)->title, "After");
    EXPECT_EQ(cache().window(client.window)->outerFrame(), moved->outerFrame());
    ASSERT_TRUE(inList());
    EXPECT_EQ(inList()->title, "After");
}

TEST_F(X11WindowCacheTest, OurOwnWriteSendsTheNextReadToTheServer) {
    Client& client = openClient({"--geometry", "300x200+100+100"});
    cache().sync();
    ASSERT_TRUE(cache().window(client.window));
    EXPECT_EQ(requestsDuring([&] { cache().window(client.window); }), 0);

    auto& access = desktop().accessibility();
    ASSERT_EQ(access.setAttribute(client.element(), port::ax::position, port::AxValue{port::Point{640, 400}}),
              port::AxError::success);
    EXPECT_GT(requestsDuring([&] { cache().window(client.window); }), 0);
    // The manager's move arrives as an event; the frame read through the port follows it.
    ASSERT_TRUE(waitUntil([&] {
        auto frame = frameOf(client);
        return frame && frame->x == 640 && frame->y == 400;
    }));
}

TEST_F(X11WindowCacheTest, AVanishedWindowReadsAsGone) {
    Client& client = openClient({"--title", "Doomed"});
    const xcb_window_t window = client.window;
    cache().sync();
    ASSERT_TRUE(cache().window(window));
    const auto listed = [&] {
        const auto list = cache().stackedWindows();
        return std::any_of(list->begin(), list->end(), [&](const auto& w) { return w->id == window; });
    };
    ASSERT_TRUE(waitUntil(listed));
    ASSERT_TRUE(cache().property(window, connection().atoms().frameExtents, XCB_ATOM_CARDINAL));

    xcb_destroy_window(connection().xcb(), window);
    roundTrip();
    cache().sync();
    EXPECT_FALSE(cache().window(window));
    EXPECT_FALSE(cache().property(window, connection().atoms().frameExtents, XCB_ATOM_CARDINAL));
    EXPECT_FALSE(listed());
    port::AxValue value;
    EXPECT_EQ(desktop().accessibility().copyAttribute(client.element(), port::ax::position, value),
              port::AxError::invalidElement);
    EXPECT_EQ(desktop().accessibility().setAttribute(client.element(), port::ax::position,
                                                     port::AxValue{port::Point{10, 10}}),
              port::AxError::invalidElement);
    EXPECT_EQ(desktop().accessibility().setFrame(client.element(), {10, 10}, {300, 200}, false),
              port::AxError::invalidElement);
    ASSERT_TRUE(waitUntil([&] {
        auto rows = desktop().windowServer().windowList(false, true);
        return rows && std::none_of(rows->begin(), rows->end(),
                                    [&](const port::WindowRow& row) { return row.number == std::int64_t{window}; });
    }));
}

// Regression: a window that had gone when it was read (the tray app's own, closed a moment
// before) was reported as a dozen X errors BadWindow on standard error. Gone is no error.
TEST_F(X11WindowCacheTest, RegressionAWindowGoneWhenReadIsNoErrorToReport) {
    xcb_connection_t* c = connection().xcb();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection().root(), 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(c, window);
    roundTrip();

    EXPECT_FALSE(x11::X11Window::read(connection(), window));
    EXPECT_FALSE(x11::X11Windows::cardinals(connection(), window, connection().atoms().wmPid, XCB_ATOM_CARDINAL));
    EXPECT_FALSE(cache().window(window));
    port::AxValue value;
    EXPECT_EQ(desktop().accessibility().copyAttribute(x11::X11Elements::window(window), port::ax::title, value),
              port::AxError::invalidElement);
    // Errors of requests that sent no reply come as events: one more round trip brings them.
    roundTrip();
    cache().sync();
    std::string errors;
    for (const std::string& line : log_.lines()) {
        if (line.find("X error") != std::string::npos) errors += line + "\n";
    }
    EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace qb::x11test
