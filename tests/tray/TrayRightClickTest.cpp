// A right click on the app's icon opens Quillbay's menu wherever the icon is: on the
// status-notifier hosts of xfce4-panel's notification area and of lxqt-panel, which show the
// menu the app hands them over D-Bus, and in tint2's XEmbed tray, which passes the click to the
// icon. Clicked through the X server; the menu that opens is read back by clicking its last
// row, which in Quillbay's menu is "Quit Quillbay" and ends the app with status 0 (the last
// row of a panel's own menu does nothing of the kind).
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
};

TEST_P(TrayRightClickTest, ARightClickOnTheIconOpensQuillbaysMenu) {
    const ClickPanel& panel = GetParam();
    ASSERT_NO_FATAL_FAILURE(startPanel());
    AppProcess& app = startApp();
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

INSTANTIATE_TEST_SUITE_P(TrayPanel, TrayRightClickTest,
                         ::testing::Values(ClickPanel{"xfce4-panel", true}, ClickPanel{"lxqt-panel", true},
                                           ClickPanel{"tint2", false}),
                         [](const ::testing::TestParamInfo<ClickPanel>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace qb::tray::test

