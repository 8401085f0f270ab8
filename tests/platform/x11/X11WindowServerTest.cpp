// The window list: front-to-back order from the manager's stacking, the filters, and the
// fields each row carries.
#include <gtest/gtest.h>

#include <memory>

#include "WmRequests.h"
#include "X11Fixture.h"

namespace qb::x11test {
namespace {

// The tests open real client windows and ask the window server port for its list, then look only
// at the rows of their own clients. Other windows on the test server therefore can't upset counts
// or positions. Changes go through the window manager, which acts in its own time, so the tests
// poll until a change shows before they check what follows from it.
class X11WindowServerTest : public X11Fixture {
protected:
    // Keeps the order of the list, not that of `clients`, so the first row returned is the
    // frontmost of the given windows. Desktop windows are left out, because the second argument to
    // windowList is fixed at true. A missing list fails the test and yields no rows.
    std::vector<port::WindowRow> rowsOf(const std::vector<const Client*>& clients, bool onScreenOnly) {
        auto rows = desktop().windowServer().windowList(onScreenOnly, true);
        EXPECT_TRUE(rows.has_value());
        std::vector<port::WindowRow> out;
        for (const auto& row : rows.value_or(std::vector<port::WindowRow>{})) {
            for (const Client* c : clients) {
                if (row.number == std::int64_t{c->window}) out.push_back(row);
            }
        }
        return out;
    }
};

TEST_F(X11WindowServerTest, RowsRunFrontToBackWithTheirFields) {
    Client& back = openClient({"--class", "backapp,BackApp", "--geometry", "300x200+100+100"});
    Client& front = openClient({"--class", "frontapp,FrontApp", "--geometry", "320x240+400+300"});
    // The stacking is settled only once the manager has activated the second window; read earlier,
    // the order could still be the other one.
    ASSERT_TRUE(waitUntil([&] { return isActive(front); }));

    auto rows = rowsOf({&back, &front}, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, std::int64_t{front.window});
    EXPECT_EQ(rows[1].number, std::int64_t{back.window});
    EXPECT_EQ(rows[0].layer, 0);
    EXPECT_EQ(rows[0].ownerPid, front.pid());
    EXPECT_EQ(rows[0].ownerName, "FrontApp");
    EXPECT_EQ(rows[0].onScreen, true);
    EXPECT_EQ(rows[0].bounds, frameOf(front));

    // Raising the back window puts it first.
    desktop().accessibility().performAction(back.element(), port::ax::raiseAction);
    // The size is checked before `now[0]`, since a poll may find fewer rows than two.
    ASSERT_TRUE(waitUntil([&] {
        auto now = rowsOf({&back, &front}, false);
        return now.size() == 2 && now[0].number == std::int64_t{back.window};
    }));
}

TEST_F(X11WindowServerTest, OnScreenOnlyDropsMinimizedWindowsAndDesktopsAreExcluded) {
    Client& shown = openClient({});
    Client& minimized = openClient({"--iconic"});
    Client& desktopWindow = openClient({"--type", "DESKTOP"});
    ASSERT_TRUE(waitUntil([&] { return rowsOf({&minimized}, true).empty(); }));
    EXPECT_EQ(rowsOf({&shown, &minimized}, true).size(), 1u);
    auto all = rowsOf({&shown, &minimized}, false);
    ASSERT_EQ(all.size(), 2u);
    // rowsOf excludes desktop windows, so this is empty even without the on-screen filter; the
    // direct call below turns the exclusion off.
    EXPECT_EQ(rowsOf({&desktopWindow}, false).size(), 0u);
    auto withDesktop = desktop().windowServer().windowList(false, false);
    ASSERT_TRUE(withDesktop);
    EXPECT_TRUE(std::any_of(withDesktop->begin(), withDesktop->end(),
                            [&](const port::WindowRow& r) { return r.number == std::int64_t{desktopWindow.window}; }));
}

// Two virtual desktops: only the current desktop's windows and sticky ones are on screen.
TEST_F(X11WindowServerTest, OnScreenOnlyKeepsTheCurrentDesktopAndStickyWindows) {
    // The second desktop must exist before a window can be sent to index 1.
    requestDesktopCount(connection(), 2);
    ASSERT_TRUE(waitUntil([&] { return desktopCount(connection()) == 2u; }));
    // Back to one desktop whatever happens, for the tests that follow on this server.
    std::shared_ptr<void> restore(nullptr, [this](void*) {
        // A shared_ptr calls its deleter even for a null pointer, so this also runs when an ASSERT
        // returns early. It goes to desktop 0 first, so that the desktop removed next is not the
        // current one.
        requestCurrentDesktop(connection(), 0);
        requestDesktopCount(connection(), 1);
        waitUntil([&] { return desktopCount(connection()) == 1u; });
    });

    Client& here = openClient({"--title", "Here"});
    Client& there = openClient({"--title", "There"});
    Client& everywhere = openClient({"--title", "Everywhere"});
    requestWindowDesktop(connection(), there.window, 1);
    // 0xFFFFFFFF is the desktop number that means all desktops.
    requestWindowDesktop(connection(), everywhere.window, 0xFFFFFFFF);
    ASSERT_TRUE(waitUntil([&] {
        return windowDesktop(connection(), there.window) == 1u &&
               windowDesktop(connection(), everywhere.window) == 0xFFFFFFFFu;
    }));

    const std::vector<const Client*> all{&here, &there, &everywhere};
    // Sorted because only membership matters here, not stacking. Dereferencing the number is fine,
    // as rowsOf passes only rows whose number matched a client.
    auto numbers = [&](bool onScreenOnly) {
        std::vector<std::int64_t> out;
        for (const auto& row : rowsOf(all, onScreenOnly)) out.push_back(*row.number);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto sorted = [](std::vector<std::int64_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(numbers(true), sorted({here.window, everywhere.window}));
    EXPECT_EQ(numbers(false), sorted({here.window, there.window, everywhere.window}));
    auto rows = rowsOf({&there}, false);
    ASSERT_EQ(rows.size(), 1u);
    // Without the filter, a window on another desktop is still listed but marked as off screen.
    EXPECT_EQ(rows[0].onScreen, false);

    requestCurrentDesktop(connection(), 1);
    ASSERT_TRUE(waitUntil([&] { return numbers(true) == sorted({there.window, everywhere.window}); }))
        << "the switch to the second desktop did not change the list";
}

}  // namespace
}  // namespace qb::x11test
