// Window access against real clients under openbox: attributes by name, the filters the
// engine relies on (dialogs, minimized, full screen), focus, and frame writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "X11Fixture.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11test {
namespace {

using port::AxError;
using port::AxValue;
namespace ax = port::ax;

class X11AccessibilityTest : public X11Fixture {
protected:
    // Checks the error without ending the test and returns the value either way. Tests that expect
    // a failure call it for the check alone and drop the value.
    AxValue read(port::AxElement element, std::string_view name, AxError expected = AxError::success) {
        AxValue value;
        EXPECT_EQ(desktop().accessibility().copyAttribute(element, name, value), expected) << name;
        return value;
    }
    // A value of another type becomes "<not text>", so the caller's comparison fails with a
    // readable message where std::get would throw.
    std::string text(port::AxElement element, std::string_view name) {
        AxValue value = read(element, name);
        return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "<not text>";
    }
    // A value that is not a boolean reads as false. When polled through waitUntil, each round also
    // runs the check in read, so the attribute must be readable from the first round on, not just
    // at the end.
    bool flag(port::AxElement element, std::string_view name) {
        AxValue value = read(element, name);
        return std::holds_alternative<bool>(value) && std::get<bool>(value);
    }
};

// The permission is asked every census tick: while the manager stays it costs no request, and
// the root's check property changing (a manager going, a stale one left behind, one coming
// back) is still seen.
TEST_F(X11AccessibilityTest, WindowManagerPresenceIsThePermissionAndAsksNothingWhileItStays) {
    auto& access = desktop().accessibility();
    xcb_connection_t* main = connection().xcb();
    xcb_connection_t* kept = connection().windows().connection().xcb();
    // Counts requests by sequence number: each request on a connection takes the next one, the
    // no-operations included. With 41 before, two requests from the body (42 and 43) and 44 after,
    // 44 - 41 - 1 gives 2. Both connections are summed, so a request moved from one to the other
    // is still counted.
    const auto requestsDuring = [&](const std::function<void()>& body) {
        const std::uint32_t mainBefore = xcb_no_operation(main).sequence;
        const std::uint32_t keptBefore = xcb_no_operation(kept).sequence;
        body();
        return static_cast<long>(xcb_no_operation(main).sequence - mainBefore - 1) +
               static_cast<long>(xcb_no_operation(kept).sequence - keptBefore - 1);
    };
    // This first call may still ask the server something; the counted one after it may not.
    EXPECT_TRUE(access.isProcessTrusted());
    EXPECT_EQ(requestsDuring([&] { EXPECT_TRUE(access.isProcessTrusted()); }), 0);

    // A check window that does not point back at itself, as a manager that exited may leave.
    const xcb_atom_t check = connection().atoms().supportingWmCheck;
    const xcb_window_t root = connection().root();
    // The manager's real check window, kept so that the root can be given it back.
    const auto manager = x11::X11Windows::cardinals(connection(), root, check, XCB_ATOM_WINDOW);
    ASSERT_TRUE(manager && !manager->empty());
    const auto setCheck = [&](xcb_window_t window) {
        xcb_change_property(main, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1, &window);
        connection().flush();
    };
    // The new window carries no check property of its own, which is what makes it stale once the
    // root names it.
    const xcb_window_t stale = xcb_generate_id(main);
    xcb_create_window(main, XCB_COPY_FROM_PARENT, stale, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // A shared_ptr runs its deleter even for a null pointer, so this puts the root back however
    // the test ends. It is declared after everything it uses, which is therefore still alive when
    // it runs. The property is restored before the stale window is destroyed, so the root does not
    // name a window that is gone.
    std::shared_ptr<void> restore(nullptr, [&](void*) {
        setCheck((*manager)[0]);
        xcb_destroy_window(main, stale);
        connection().flush();
    });
    setCheck(stale);
    // The change is made behind the backend's back and reaches it a little later, hence the
    // polling here and after the restore.
    EXPECT_TRUE(waitUntil([&] { return !access.isProcessTrusted(); }));
    setCheck((*manager)[0]);
    EXPECT_TRUE(waitUntil([&] { return access.isProcessTrusted(); }));
    // Once the manager is back the answer has to be free of requests again, not only before the
    // first change.
    EXPECT_EQ(requestsDuring([&] { EXPECT_TRUE(access.isProcessTrusted()); }), 0);
}

// One row of the table below: the arguments the test client is started with and what its window
// must then read as.
struct KindCase {
    std::vector<std::string> arguments;
    std::string subrole;
    bool minimized;
    bool fullScreen;
};

TEST_F(X11AccessibilityTest, WindowTypesAndStatesGiveSubroleMinimizedAndFullScreen) {
    const std::vector<KindCase> cases = {
        {{"--type", "NORMAL"}, "AXStandardWindow", false, false},
        {{}, "AXStandardWindow", false, false},
        {{"--type", "DIALOG"}, "AXStandardWindow", false, false},  // a dialog of no window: a main window
        {{"--type", "UTILITY"}, "AXFloatingWindow", false, false},
        {{"--type", "TOOLBAR"}, "AXFloatingWindow", false, false},
        {{"--type", "SPLASH"}, "AXUnknown", false, false},
        {{"--iconic"}, "AXStandardWindow", true, false},
        {{"--state", "FULLSCREEN"}, "AXStandardWindow", false, true},
    };
    for (const KindCase& c : cases) {
        // The arguments joined into one line name the failing row; for the client started without
        // arguments the line is empty.
        std::string label;
        for (const auto& a : c.arguments) label += a + " ";
        SCOPED_TRACE(label);
        Client& client = openClient(c.arguments);
        EXPECT_EQ(text(client.element(), ax::role), "AXWindow");
        EXPECT_EQ(text(client.element(), ax::subrole), c.subrole);
        // The manager may set the state after the window has appeared, so this is polled. A row
        // that expects false passes as soon as the flag reads false.
        EXPECT_TRUE(waitUntil([&] { return flag(client.element(), ax::minimized) == c.minimized; }));
        EXPECT_EQ(flag(client.element(), ax::fullScreen), c.fullScreen);
    }
}

TEST_F(X11AccessibilityTest, RealClientsReadAsStandardWindowsOfTheirProcess) {
    Client& logo = openProgram({"xlogo"});
    Client& term = openProgram({"xterm", "-T", "Terminal Title"});
    struct Expected {
        Client* client;
        std::string title;
        std::string ownerName;
    };
    // Taken once, with both programs already open, so the one list must hold a row for each.
    auto rows = desktop().windowServer().windowList(true, true);
    ASSERT_TRUE(rows);
    // The owner's name is the class the program announces, not the command it was started with:
    // "xterm" is listed as "XTerm". The xlogo window was given no title, so its own name is
    // expected there.
    for (const Expected& e : {Expected{&logo, "xlogo", "XLogo"}, Expected{&term, "Terminal Title", "XTerm"}}) {
        SCOPED_TRACE(e.title);
        EXPECT_EQ(text(e.client->element(), ax::role), "AXWindow");
        EXPECT_EQ(text(e.client->element(), ax::subrole), "AXStandardWindow");
        EXPECT_EQ(text(e.client->element(), ax::title), e.title);
        EXPECT_EQ(desktop().accessibility().pid(e.client->element()), e.client->pid());
        // A row's number is the X window id, widened to 64 bits for the comparison.
        auto row = std::find_if(rows->begin(), rows->end(),
                                [&](const port::WindowRow& r) { return r.number == std::int64_t{e.client->window}; });
        // Ends the test here if there is no row, as the next lines read through the iterator.
        ASSERT_NE(row, rows->end());
        EXPECT_EQ(row->ownerName, e.ownerName);
        EXPECT_EQ(row->ownerPid, e.client->pid());
    }
}

// Only a window over another window the manager shows is a dialog. A dialog without a parent
// names its own unmapped group leader in Qt, or the root or nothing (ICCCM's "transient for
// the group"): a main window, as settings tools make theirs.
TEST_F(X11AccessibilityTest, OnlyAWindowOverAnotherShownWindowIsADialog) {
    Client& owner = openClient({"--title", "Owner"});
    // The client takes the parent as text: a decimal window id, or the word "leader".
    const std::string ownerId = std::to_string(owner.window);
    const std::string root = std::to_string(connection().root());
    struct Case {
        std::vector<std::string> arguments;
        std::string subrole;
    };
    const std::vector<Case> cases = {
        {{"--transient-for", ownerId}, "AXDialog"},
        {{"--type", "DIALOG", "--transient-for", ownerId}, "AXDialog"},
        {{"--type", "NORMAL", "--transient-for", ownerId}, "AXDialog"},
        {{"--type", "DIALOG", "--transient-for", "leader"}, "AXStandardWindow"},
        {{"--type", "DIALOG", "--transient-for", root}, "AXStandardWindow"},
        {{"--transient-for", root}, "AXStandardWindow"},
        // An alert of an app with no window yet (a modal dialog of none) is not its main window.
        {{"--type", "DIALOG", "--transient-for", "leader", "--state", "MODAL"}, "AXDialog"},
        {{"--type", "DIALOG", "--state", "MODAL"}, "AXDialog"},
        {{"--type", "NORMAL", "--state", "MODAL"}, "AXStandardWindow"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& a : c.arguments) label += a + " ";
        SCOPED_TRACE(label);
        Client& client = openClient(c.arguments);
        // The parent is known by the manager's client list, which may reach the backend after
        // the window.
        EXPECT_TRUE(waitUntil([&] { return text(client.element(), ax::subrole) == c.subrole; }))
            << text(client.element(), ax::subrole);
    }
    // Of one process: the dialog over its main window only.
    Client& both = openClient({"--type", "DIALOG", "--transient-for", "leader", "--also", "300x200+150+150", "--also-over-first"});
    // One process shows two windows. The first is a dialog over its group leader alone and must
    // read as a main window; the second lies over the first and must read as its dialog.
    const port::AxElement over = x11::X11Elements::window(both.second);
    EXPECT_TRUE(waitUntil([&] { return text(over, ax::subrole) == "AXDialog"; })) << text(over, ax::subrole);
    EXPECT_EQ(text(both.element(), ax::subrole), "AXStandardWindow");
}

TEST_F(X11AccessibilityTest, TitlePrefersNetWmNameAndFallsBackToLatin1WmName) {
    Client& both = openClient({"--title", "Grüße — Notes"});
    // E9 is "é" in Latin-1 and not valid UTF-8 by itself. The title must come back converted, as
    // the two bytes C3 A9, so handing the property on unchanged would fail the comparison below.
    Client& legacy = openClient({"--wm-name", "Caf\xE9"});
    Client& none = openClient({});
    EXPECT_EQ(text(both.element(), ax::title), "Grüße — Notes");
    EXPECT_EQ(text(legacy.element(), ax::title), "Café");
    // With neither property set the answer is noValue: no title is told apart from an empty one.
    read(none.element(), ax::title, AxError::noValue);
}

TEST_F(X11AccessibilityTest, OwnerPidComesFromTheServerNotTheClaimedProperty) {
    // The client claims a process number that is not its own, so a backend that believed the
    // property would answer 999999.
    Client& client = openClient({"--pid", "999999"});
    EXPECT_EQ(desktop().accessibility().pid(client.element()), client.pid());
    auto app = desktop().accessibility().application(client.pid());
    // The lookup has to work the other way too: the application made from the real process number
    // lists exactly this window.
    AxValue windows = read(app, ax::windows);
    ASSERT_TRUE(std::holds_alternative<std::vector<port::AxElement>>(windows));
    EXPECT_EQ(std::get<std::vector<port::AxElement>>(windows), std::vector<port::AxElement>{client.element()});
}

TEST_F(X11AccessibilityTest, RaiseFocusesAndFocusedWindowFollows) {
    Client& first = openClient({"--title", "First"});
    Client& second = openClient({"--title", "Second"});
    // The manager focuses each new window; let it settle before taking focus elsewhere.
    ASSERT_TRUE(waitUntil([&] { return isActive(second); }));
    auto& access = desktop().accessibility();
    // The second window is active at the start, so each of the three steps has to move the focus;
    // none can pass because its target was active already.
    for (Client* target : {&first, &second, &first}) {
        ASSERT_EQ(access.performAction(target->element(), ax::raiseAction), AxError::success);
        // Success above says only that the action was accepted. The manager moves the focus later,
        // and the reads below make sense only after that.
        ASSERT_TRUE(waitUntil([&] { return isActive(*target); }));
        EXPECT_EQ(read(access.systemWide(), ax::focusedWindow), AxValue(target->element()));
        EXPECT_EQ(read(access.application(target->pid()), ax::focusedWindow), AxValue(target->element()));
        EXPECT_TRUE(flag(target->element(), ax::main));
    }
}

TEST_F(X11AccessibilityTest, MinimizedWindowIsRestoredByRaise) {
    Client& client = openClient({"--iconic"});
    ASSERT_TRUE(waitUntil([&] { return flag(client.element(), ax::minimized); }));
    // The result is not looked at: the wait below shows whether the raise both restored the window
    // and made it active.
    desktop().accessibility().performAction(client.element(), ax::raiseAction);
    EXPECT_TRUE(waitUntil([&] { return !flag(client.element(), ax::minimized) && isActive(client); }));
    // Minimizes by writing the attribute, so both directions are covered on one window that
    // started as an icon.
    ASSERT_EQ(desktop().accessibility().setAttribute(client.element(), ax::minimized, true), AxError::success);
    EXPECT_TRUE(waitUntil([&] { return flag(client.element(), ax::minimized); }));
}

// The widths on the four sides, in the order the frame extents properties list them: left, right,
// top, bottom.
struct FrameExtentsArgs {
    double left, right, top, bottom;
};

// Compares each of the four numbers by itself, limit included: with tolerance 1 an x of 201
// matches 200 and 202 does not. Tolerance 0 asks for exact equality.
bool within(const port::Rect& a, const port::Rect& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

TEST_F(X11AccessibilityTest, FrameWritesLandOnTheOuterFrame) {
    Client& client = openClient({"--geometry", "300x200+50+60"});
    auto& access = desktop().accessibility();
    // Table of targets, including one on the second monitor and one across the boundary.
    const std::vector<port::Rect> targets = {{200, 150, 640, 480}, {1400, 40, 500, 300}, {1000, 500, 700, 400}};
    for (const port::Rect& target : targets) {
        SCOPED_TRACE(target.x);
        // Size and position go out as two writes, and both mean the outer frame: for 640x480 the
        // client's own area must end up smaller by whatever the manager's decorations take.
        ASSERT_EQ(access.setAttribute(client.element(), ax::size, target.size()), AxError::success);
        ASSERT_EQ(access.setAttribute(client.element(), ax::position, target.origin()), AxError::success);
        // The manager applies the writes in its own time, so the frame is polled, with one pixel
        // of slack on each number. The text after it is built only when the wait fails.
        EXPECT_TRUE(waitUntil([&] {
            auto frame = frameOf(client);
            return frame && within(*frame, target, 1);
        })) << "frame " << frameOf(client)->x << "," << frameOf(client)->y << " " << frameOf(client)->width << "x"
            << frameOf(client)->height;
    }
}

// A whole frame is one request to the manager, whichever order is asked for and whatever
// state the window is in; our own write reads nothing back first.
TEST_F(X11AccessibilityTest, WholeFrameWriteIsOneRequestAndLands) {
    struct Case {
        std::vector<std::string> arguments;
        port::Rect target;
        bool sizeFirst;
    };
    const std::vector<Case> cases = {
        {{"--geometry", "300x200+50+60"}, {200, 150, 640, 480}, false},
        {{"--geometry", "800x600+50+60"}, {1400, 40, 500, 300}, true},
        {{"--state", "MAXIMIZED_VERT", "--state", "MAXIMIZED_HORZ"}, {300, 200, 500, 400}, false},
    };
    auto& access = desktop().accessibility();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.x);
        Client& client = openClient(c.arguments);
        // A maximized window also has to leave that state, so for it the requests are not counted
        // and only the landing is checked.
        const bool maximized = c.arguments.front() == "--state";
        auto* main = connection().xcb();
        auto* kept = connection().windows().connection().xcb();
        // Brings the window cache up to date, and the next line makes sure it knows the window,
        // before counting starts. Otherwise requests that belong to loading the cache could be
        // taken for part of the write.
        connection().windows().sync();
        ASSERT_TRUE(connection().windows().window(client.window));
        const std::uint32_t mainBefore = xcb_no_operation(main).sequence;
        const std::uint32_t keptBefore = xcb_no_operation(kept).sequence;
        ASSERT_EQ(access.setFrame(client.element(), c.target.origin(), c.target.size(), c.sizeFirst), AxError::success);
        if (!maximized) {
            // The same count by sequence numbers as in the permission test: 70 before, the write
            // as 71 and 72 after give 1. The second connection must stay silent, which shows that
            // the write read nothing back through it.
            EXPECT_EQ(xcb_no_operation(main).sequence - mainBefore - 1, 1u);
            EXPECT_EQ(xcb_no_operation(kept).sequence - keptBefore - 1, 0u);
        }
        EXPECT_TRUE(waitUntil([&] {
            auto frame = frameOf(client);
            return frame && within(*frame, c.target, 1);
        })) << "frame " << frameOf(client)->x << "," << frameOf(client)->y << " " << frameOf(client)->width << "x"
            << frameOf(client)->height;
    }
}

// A client-side decorated window draws a shadow inside its own area and announces it in
// _GTK_FRAME_EXTENTS; the frame read and written is the visible part.
TEST_F(X11AccessibilityTest, ClientSideShadowIsLeftOutOfTheFrame) {
    const FrameExtentsArgs shadow{26, 26, 23, 29};
    // The numbers are chosen to come out round: 452x352 less a shadow of 26+26 and 23+29 leaves
    // 400x300 visible, and an area starting at 74,77 has its visible corner at 100,100.
    Client& client = openClient({"--undecorated", "--gtk-frame-extents", "26,26,23,29", "--geometry", "452x352+74+77"});
    // Asks the server directly, so the backend's frame is held against an independent reading. The
    // geometry gives x and y relative to the parent, which may be the manager's frame, so the
    // origin is translated to the root. If either reply is missing the result is an empty
    // rectangle at 0,0.
    auto clientArea = [&] {
        auto* c = connection().xcb();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, client.window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client.window, connection().root(), 0, 0), nullptr);
        port::Rect out{};
        if (geometry && origin) out = {double(origin->dst_x), double(origin->dst_y), double(geometry->width), double(geometry->height)};
        std::free(geometry);
        std::free(origin);
        return out;
    };
    // What the manager adds around the client (nothing when it honours the hint).
    auto managerExtents = x11::X11Windows::cardinals(connection(), client.window, connection().atoms().frameExtents,
                                                      XCB_ATOM_CARDINAL).value_or(std::vector<std::uint32_t>{0, 0, 0, 0});
    ASSERT_EQ(managerExtents.size(), 4u);
    // Grows the client's area by the manager's decorations and shrinks it by the shadow. With no
    // decorations, left is 0 - 26 = -26, so x goes from 74 to 100; left and right together are
    // -52, so the width goes from 452 to 400.
    auto visible = [&](const port::Rect& area) {
        const double left = double(managerExtents[0]) - shadow.left, right = double(managerExtents[1]) - shadow.right;
        const double top = double(managerExtents[2]) - shadow.top, bottom = double(managerExtents[3]) - shadow.bottom;
        return port::Rect{area.x - left, area.y - top, area.width + left + right, area.height + top + bottom};
    };
    EXPECT_EQ(frameOf(client), visible(clientArea()));

    auto& access = desktop().accessibility();
    const port::Rect target{200, 150, 640, 480};
    ASSERT_EQ(access.setAttribute(client.element(), ax::size, target.size()), AxError::success);
    ASSERT_EQ(access.setAttribute(client.element(), ax::position, target.origin()), AxError::success);
    // No slack here. Without decorations a visible 640x480 at 200,150 needs a client area of
    // 692x532 at 174,127; writing the target straight to the client would miss by the shadow.
    EXPECT_TRUE(waitUntil([&] { return within(visible(clientArea()), target, 0); }))
        << "client " << clientArea().x << "," << clientArea().y << " " << clientArea().width << "x" << clientArea().height;
    // The server's geometry is right by now; this checks that the backend reads the same frame
    // back.
    EXPECT_EQ(frameOf(client), target);
    // The same in one write.
    const port::Rect next{300, 250, 500, 300};
    ASSERT_EQ(access.setFrame(client.element(), next.origin(), next.size(), true), AxError::success);
    EXPECT_TRUE(waitUntil([&] { return within(visible(clientArea()), next, 0); }))
        << "client " << clientArea().x << "," << clientArea().y << " " << clientArea().width << "x" << clientArea().height;
}

TEST_F(X11AccessibilityTest, MaximizedWindowIsUnmaximizedBeforeAMove) {
    Client& client = openClient({"--state", "MAXIMIZED_VERT", "--state", "MAXIMIZED_HORZ"});
    const port::Rect target{300, 200, 500, 400};
    auto& access = desktop().accessibility();
    // The size goes first, so the very first write already meets a maximized window. Neither
    // result is looked at: the landing below is the proof.
    access.setAttribute(client.element(), ax::size, target.size());
    access.setAttribute(client.element(), ax::position, target.origin());
    EXPECT_TRUE(waitUntil([&] {
        auto frame = frameOf(client);
        return frame && within(*frame, target, 1);
    })) << "frame " << frameOf(client)->x << "," << frameOf(client)->y << " " << frameOf(client)->width << "x"
        << frameOf(client)->height;
}

TEST_F(X11AccessibilityTest, XtermFrameRoundsDownToItsCharacterCells) {
    Client& xterm = openProgram({"xterm", "-geometry", "80x24+40+40"});
    const port::Rect target{120, 90, 700, 500};
    auto& access = desktop().accessibility();
    access.setAttribute(xterm.element(), ax::size, target.size());
    access.setAttribute(xterm.element(), ax::position, target.origin());
    // xterm keeps whole character cells, so its size lands at most one cell under the target.
    EXPECT_TRUE(waitUntil([&] {
        // The position gets one pixel of slack, but the size is bounded mostly from below: for
        // 700x500 a width above 680 and up to 701 passes, as does a height above 470 and up to
        // 501. The limits of 20 and 30 leave room for one cell and would need to grow with a
        // larger font.
        auto frame = frameOf(xterm);
        return frame && std::abs(frame->x - target.x) <= 1 && std::abs(frame->y - target.y) <= 1 &&
               frame->width <= target.width + 1 && frame->width > target.width - 20 &&
               frame->height <= target.height + 1 && frame->height > target.height - 30;
    }));
}

// A window's minimum size and resize steps, in the frame's units: the client's minimum grown by
// the manager's decorations (and shrunk by a client-side shadow); a window that asks nothing
// has neither. The manager keeps the window at its minimum when asked for less.
TEST_F(X11AccessibilityTest, SizeHintsReadInOuterFramePixels) {
    Client& plain = openClient({"--geometry", "400x300+100+100"});
    Client& big = openClient({"--min-size", "461x200", "--resize-inc", "7x13", "--geometry", "500x300+100+100"});
    Client& shadowed = openClient({"--undecorated", "--gtk-frame-extents", "26,26,23,29", "--min-size", "513x252",
                                   "--geometry", "600x400+100+100"});
    auto& access = desktop().accessibility();
    const auto extents = [&](const Client& client) {
        return x11::X11Windows::cardinals(connection(), client.window, connection().atoms().frameExtents,
                                          XCB_ATOM_CARDINAL)
            .value_or(std::vector<std::uint32_t>{0, 0, 0, 0});
    };
    // With no hints there is no minimum and no maximum, and the steps are 1 by 1: the window can
    // be resized by single pixels.
    EXPECT_EQ(access.sizeHints(plain.element()), (port::SizeHints{std::nullopt, std::nullopt, {1, 1}}));
    const auto e = extents(big);
    ASSERT_EQ(e.size(), 4u);
    // The decorations are added to the minimum but not to the steps. With extents 1, 1, 20, 5, for
    // example, 461x200 becomes 463x225, while the steps stay 7 by 13.
    const port::Size minimum{461.0 + e[0] + e[1], 200.0 + e[2] + e[3]};
    EXPECT_EQ(access.sizeHints(big.element()), (port::SizeHints{minimum, std::nullopt, {7, 13}}));
    const auto s = extents(shadowed);
    ASSERT_EQ(s.size(), 4u);
    // The shadow takes 52 off each direction, 26+26 across and 23+29 down. Without decorations
    // 513x252 therefore becomes 461x200.
    EXPECT_EQ(access.sizeHints(shadowed.element())->minimum,
              (port::Size{513.0 - 52 + s[0] + s[1], 252.0 - 52 + s[2] + s[3]}));

    // Asks for less than the minimum in both directions. The window starts larger, at 500x300, so
    // reaching exactly the minimum shows that the request was carried out and then held at the
    // value sizeHints reported.
    access.setFrame(big.element(), {0, 0}, {200, 100}, true);
    EXPECT_TRUE(waitUntil([&] {
        const auto frame = frameOf(big);
        return frame && frame->width == minimum.width && frame->height == minimum.height;
    })) << frameOf(big)->width << "x" << frameOf(big)->height;
}

TEST_F(X11AccessibilityTest, CloseButtonPressClosesTheWindow) {
    Client& client = openClient({"--title", "Closable"});
    // The button is an element of its own, with its own subrole, and is reached through the
    // window.
    AxValue button = read(client.element(), ax::closeButton);
    ASSERT_TRUE(std::holds_alternative<port::AxElement>(button));
    EXPECT_EQ(text(std::get<port::AxElement>(button), ax::subrole), "AXCloseButton");
    ASSERT_EQ(desktop().accessibility().performAction(std::get<port::AxElement>(button), ax::pressAction), AxError::success);
    // Waits for the process and not just for the window: the press has to end the client within 5
    // seconds.
    EXPECT_TRUE(client.process->waitForExit(5000));
}

// A window that closes is gone, not a fault: nothing is logged for it.
TEST_F(X11AccessibilityTest, VanishedWindowAnswersInvalidElementWithoutAnError) {
    Client& client = openClient({"--title", "Gone"});
    // Taken while the client still runs and used on its own afterwards, as a caller holding on to
    // an old element would.
    const port::AxElement element = client.element();
    client.process.reset();  // ends the client; its window goes with it
    AxValue value;
    // The backend may not know at once that the window is gone, so early rounds may still read the
    // title.
    EXPECT_TRUE(waitUntil([&] {
        return desktop().accessibility().copyAttribute(element, ax::title, value) == AxError::invalidElement;
    }));
    // All rounds share one value, and an earlier one may have filled it with "Gone"; the failing
    // read has to leave it empty.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
    // A write to the vanished window must be refused in the same way as a read.
    EXPECT_EQ(desktop().accessibility().setAttribute(element, ax::position, port::Point{1, 2}), AxError::invalidElement);
    EXPECT_FALSE(log_.contains("X error"));
}

TEST_F(X11AccessibilityTest, WrongValueTypesAndUnknownNamesAreRefused) {
    Client& client = openClient({});
    auto& access = desktop().accessibility();
    // A point and a size both hold two numbers but are different types, so one is not taken for
    // the other; nor is the integer 1 below taken for true.
    EXPECT_EQ(access.setAttribute(client.element(), ax::position, port::Size{1, 2}), AxError::illegalArgument);
    EXPECT_EQ(access.setAttribute(client.element(), ax::minimized, std::int64_t{1}), AxError::illegalArgument);
    // The title can be read but not written, so even a value of the right type is refused, with
    // the same error as an unknown name.
    EXPECT_EQ(access.setAttribute(client.element(), ax::title, std::string("x")), AxError::attributeUnsupported);
    read(client.element(), "AXNoSuchThing", AxError::attributeUnsupported);
    // Pressing is for a window's buttons; the window itself refuses it.
    EXPECT_EQ(access.performAction(client.element(), ax::pressAction), AxError::actionUnsupported);
    EXPECT_EQ(access.windowNumber(client.element()), std::int64_t{client.window});
}

}  // namespace
}  // namespace qb::x11test
