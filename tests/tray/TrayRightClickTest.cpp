// A right click on the app's icon opens Quillbay's menu wherever the icon is: on the
// status-notifier hosts of xfce4-panel's notification area and of lxqt-panel, which show the
// menu the app hands them over D-Bus, and in tint2's XEmbed tray, which passes the click to the
// icon. Clicked through the X server; the menu that opens is read back by clicking its last
// row, which in Quillbay's menu is "Quit Quillbay" and ends the app with status 0 (the last
// row of a panel's own menu does nothing of the kind). The same when the panel starts after the
// app, as at login.
#include "PanelFixture.h"

namespace qb::tray::test {
namespace {

struct ClickPanel {
    std::string name;  // the panel's program
    bool host;         // a status-notifier host: the icon is drawn on the panel's own window
};

void PrintTo(const ClickPanel& panel, std::ostream* out) { *out << panel.name; }

class TrayRightClickTest : public PanelFixture, public ::testing::WithParamInterface<ClickPanel> {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed(GetParam().name)) GTEST_SKIP() << GetParam().name << " is not installed";
        PanelFixture::SetUp();
    }

    // Starts the panel and waits until it takes icons: a host registered on the bus (an app
    // started from then on hands its icon over D-Bus), or an XEmbed tray.
    void startPanel() {
        const std::string& name = GetParam().name;
        if (name == "xfce4-panel") startXfcePanel(true);
        if (name == "lxqt-panel") startLxqtPanel("ambiance");
        if (name == "tint2") panel_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{"tint2"}, environment());
        ASSERT_TRUE(waitUntil([&] { return GetParam().host ? hostRegistered() : trayOwned(); }, 30000))
            << name << " takes no icons";
    }

    // Right-clicks the app's icon on the panel and chooses the last row of the menu that opens,
    // which in Quillbay's menu ends the app.
    void rightClickOpensQuillbaysMenu(AppProcess& app) {
        const ClickPanel& panel = GetParam();
        const auto spot = iconSpot(panel.host ? panel.name : std::string());
        ASSERT_TRUE(spot) << "no icon on " << panel.name << "\n" << appLog();
        const auto menu = rightClickOpensMenu(*spot);
        ASSERT_TRUE(menu) << "a right click on the icon opened no menu\n" << appLog();
        // A host draws the menu it was handed; in an XEmbed tray the app opens its own.
        EXPECT_EQ(menu->cls == "Quillbay", !panel.host) << menu->instance;
        const int x = static_cast<int>(menu->frame.x + menu->frame.width / 2);
        const int y = static_cast<int>(menu->frame.y + menu->frame.height - 12);
        ASSERT_EQ(tool("/usr/bin/xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}).exitCode, 0);
        EXPECT_EQ(app.waitForExit(30000), std::optional<int>(0))
            << "the menu's last row did not quit Quillbay: not its menu\n" << appLog() << sanitizerReports();
    }

    // The status-notifier items the watcher lists.
    std::string registeredItems() {
        return tool("/usr/bin/gdbus", {"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                                       "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                                       "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"})
            .stdout;
    }
};

TEST_P(TrayRightClickTest, ARightClickOnTheIconOpensQuillbaysMenu) {
    ASSERT_NO_FATAL_FAILURE(startPanel());
    AppProcess& app = startApp();
    rightClickOpensQuillbaysMenu(app);
}

// At login an app often starts before the panel, and a panel may be restarted: the icon, and
// what a right click on it opens, are the same whatever the start order.
TEST_P(TrayRightClickTest, APanelThatStartsAfterTheAppShowsTheIconAndItsMenu) {
    AppProcess& app = startApp();
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(app.pid()) + "-1";
    for (const char* start : {"first", "again"}) {
        panel_.reset();
        ASSERT_NO_FATAL_FAILURE(startPanel()) << start;
        if (!GetParam().host) continue;
        std::string listed;
        EXPECT_TRUE(waitUntil([&] { return (listed = registeredItems()).find(item) != std::string::npos; }, 30000))
            << item << " is not among " << listed << " (" << start << ")\n" << appLog();
    }
    rightClickOpensQuillbaysMenu(app);
}

INSTANTIATE_TEST_SUITE_P(TrayPanel, TrayRightClickTest,
                         ::testing::Values(ClickPanel{"xfce4-panel", true}, ClickPanel{"lxqt-panel", true},
                                           ClickPanel{"tint2", false}),
                         [](const ::testing::TestParamInfo<ClickPanel>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// xfce4-panel draws the menu with GTK, which reads a shortcut's key by its X keysym name only:
// each row with a chord shows it at the right, "Enter arrange layer" (on Space) as "New web app…"
// (on N). Read from the menu's pixels: the rows of text, and which of them have text at the right.
class TrayPanelMenuTest : public PanelFixture {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed("xfce4-panel")) GTEST_SKIP() << "xfce4-panel is not installed";
        PanelFixture::SetUp();
    }

    // For each row of text of the menu, top to bottom: whether it shows text in the menu's right
    // third, where the shortcuts stand.
    std::vector<bool> rowsWithShortcuts(const Pixels& menu) {
        std::map<std::tuple<int, int, int>, int> counts;
        for (const look::Rgb& p : menu.rgb) ++counts[{p.r, p.g, p.b}];
        const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        const look::Rgb background{static_cast<std::uint8_t>(std::get<0>(most->first)), static_cast<std::uint8_t>(std::get<1>(most->first)),
                                   static_cast<std::uint8_t>(std::get<2>(most->first))};
        const auto ink = [&](int x, int y) { return distance(menu.at(x, y), background) > 90; };
        std::vector<bool> rows;
        int from = -1;
        bool right = false;
        for (int y = 0; y <= menu.height; ++y) {
            // A line of text: ink at the left, but not all along (a separator).
            int left = 0, across = 0;
            bool rightInk = false;
            for (int x = 0; y < menu.height && x < menu.width; ++x) {
                if (!ink(x, y)) continue;
                ++across;
                if (x < menu.width / 2) ++left;
                if (x > menu.width * 2 / 3) rightInk = true;
            }
            const bool text = left > 0 && across < menu.width / 2;
            if (text) {
                if (from < 0) from = y, right = false;
                right = right || rightInk;
            } else if (from >= 0) {
                if (y - from >= 5) rows.push_back(right);
                from = -1;
            }
        }
        return rows;
    }
};

TEST_F(TrayPanelMenuTest, OnXfcePanelEveryRowWithAChordShowsIt) {
    startXfcePanel(true);
    ASSERT_TRUE(waitUntil([&] { return hostRegistered(); }, 30000)) << "xfce4-panel's status notifier did not register";
    AppProcess& app = startApp();
    const auto spot = iconSpot("xfce4-panel");
    ASSERT_TRUE(spot) << "no icon on xfce4-panel\n" << appLog();
    const auto menu = rightClickOpensMenu(*spot);
    ASSERT_TRUE(menu) << "a right click on the icon opened no menu\n" << appLog();
    // Enter arrange layer, New web app…, Settings…, Check for Updates…, Quit Quillbay; once drawn.
    const std::vector<bool> want{true, true, false, false, false};
    std::vector<bool> rows;
    waitUntil([&] { return (rows = rowsWithShortcuts(grab(menu->frame))) == want; }, 15000);
    EXPECT_EQ(rows, want);
    ASSERT_EQ(tool("/usr/bin/xdotool", {"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

}  // namespace
}  // namespace qb::tray::test
