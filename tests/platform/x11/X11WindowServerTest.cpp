// The window list: front-to-back order from the manager's stacking, the filters, and the
// fields each row carries.
#include <gtest/gtest.h>

#include "X11Fixture.h"

namespace qb::x11test {
namespace {

class X11WindowServerTest : public X11Fixture {
protected:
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
    EXPECT_EQ(rowsOf({&desktopWindow}, false).size(), 0u);
    auto withDesktop = desktop().windowServer().windowList(false, false);
    ASSERT_TRUE(withDesktop);
    EXPECT_TRUE(std::any_of(withDesktop->begin(), withDesktop->end(),
                            [&](const port::WindowRow& r) { return r.number == std::int64_t{desktopWindow.window}; }));
}

}  // namespace
}  // namespace qb::x11test
