// The Qt panel host offscreen: real top-level windows placed in the bottom-left space, shown,
// closed with one notice, content by window id, and the tray menu closed on request.
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <gmock/gmock.h>

#include "ui/ViewTest.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "ui/panels/KeyPanel.h"
#include "ui/panels/QtPanelHost.h"

namespace qb::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// googletest builds a fresh fixture for each test, so every test starts with its own host and an
// empty list of close notices.
class QtPanelHostTest : public ::testing::Test {
protected:
    QtPanelHostTest() {
        host.setWillClose([this](port::PanelHandle panel) { closed.push_back(panel); });
    }
    QtPanelHost host;
    // Handles in the order their notices came, so one comparison with this list checks the panels,
    // their order and that none was reported twice.
    std::vector<port::PanelHandle> closed;
};

TEST_F(QtPanelHostTest, APanelIsAHiddenKeyWindowUntilShownWithItsTitle) {
    const auto handle = host.create({"settings", "Settings", {420, 300}});
    KeyPanel* window = host.window(handle);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_EQ(window->focusPolicy(), Qt::StrongFocus);
    // An ordinary window: the window manager frames it with its title bar and close button.
    EXPECT_FALSE(WindowChromeInstaller::wantsSlim(window));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowType(), Qt::Window);
    // Before any setFrame the frame is the requested content size at the origin.
    EXPECT_EQ(host.frame(handle), (port::Rect{0, 0, 420, 300}));
    auto* title = window->findChild<QLabel*>("panelTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Settings");
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);

    host.makeKeyAndOrderFront(handle);
    EXPECT_TRUE(window->isVisible());
    grabView(window, "panel-settings-placeholder");
}

TEST_F(QtPanelHostTest, EachNewPanelIsMarkedAsTheAppsOwnBeforeItShows) {
    std::vector<std::uint64_t> marked;
    host.setWindowMarker([&marked](std::uint64_t window) { marked.push_back(window); });
    const auto handle = host.create({"settings", "Settings", {300, 200}});
    ASSERT_EQ(marked.size(), 1U);
    // The marker receives the native window id, so the panel must have one while still hidden.
    // Showing it later must not mark it a second time.
    EXPECT_EQ(marked.front(), static_cast<std::uint64_t>(host.window(handle)->winId()));
    EXPECT_FALSE(host.window(handle)->isVisible());
    host.makeKeyAndOrderFront(handle);
    EXPECT_EQ(marked.size(), 1U);
}

TEST_F(QtPanelHostTest, FramesAreBottomLeftContentRectangles) {
    const double flip = host.flipHeight();
    ASSERT_GT(flip, 0);
    const auto handle = host.create({"new-app", "New web app", {300, 200}});
    host.setMinimumContentSize(handle, {250, 150});
    host.setFrame(handle, {40, 60, 320, 240});
    KeyPanel* window = host.window(handle);
    // Qt measures y down from the top, the host's frames measure it up from the bottom, so the Qt
    // top is flip - y - height. With a flip height of 800, this frame would start at 800 - 60 -
    // 240 = 500.
    EXPECT_EQ(window->geometry(), QRect(40, static_cast<int>(flip) - 60 - 240, 320, 240));
    EXPECT_EQ(host.frame(handle), (port::Rect{40, 60, 320, 240}));
    EXPECT_EQ(window->minimumSize(), QSize(250, 150));
    host.orderFrontRegardless(handle);
    EXPECT_TRUE(window->isVisible());
    // Showing the panel must not move or resize it: the frame read back is still the one that was
    // set.
    EXPECT_EQ(host.frame(handle), (port::Rect{40, 60, 320, 240}));
}

TEST_F(QtPanelHostTest, ClosingNotifiesOnceAndForgetsThePanel) {
    const auto first = host.create({"settings", "Settings", {300, 200}});
    const auto second = host.create({"onboarding", "Quillbay", {300, 200}});
    EXPECT_NE(first, second);
    host.makeKeyAndOrderFront(first);
    host.makeKeyAndOrderFront(second);
    // Taken before the close, because the host returns null for the handle afterwards. QPointer
    // turns null once the widget is deleted, which lets the test watch for the deletion itself.
    QPointer<KeyPanel> window = host.window(first);

    host.close(first);
    EXPECT_THAT(closed, ElementsAre(first));
    EXPECT_EQ(host.window(first), nullptr);
    EXPECT_EQ(host.frame(first), std::nullopt);
    host.close(first);  // gone: nothing
    // The host forgets the handle at once, but the widget may be deleted later, from the event
    // loop, hence the wait.
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));

    // The user's close (the strip's button, the window manager) takes the same road.
    host.window(second)->close();
    // A single entry for the first panel also shows that closing it again sent no second notice.
    EXPECT_THAT(closed, ElementsAre(first, second));
}

TEST_F(QtPanelHostTest, ContentComesFromTheFactoryByWindowId) {
    std::vector<std::string> asked;
    host.setContentFactory([&asked](const std::string& id) -> QWidget* {
        asked.push_back(id);
        // A null result is allowed: the panel then gets the placeholder, as the last check shows.
        if (id != "settings") return nullptr;
        auto* view = new QLabel(QStringLiteral("settings view"));
        view->setObjectName(QStringLiteral("settingsView"));
        return view;
    });
    const auto settings = host.create({"settings", "Settings", {300, 200}});
    const auto setup = host.create({"onboarding", "Quillbay", {300, 200}});
    // The factory is asked once per panel, during create, before either is shown.
    EXPECT_THAT(asked, ElementsAre("settings", "onboarding"));
    EXPECT_EQ(host.window(settings)->content()->objectName(), "settingsView");
    EXPECT_EQ(host.window(setup)->content()->objectName(), "panelPlaceholder");
}

TEST_F(QtPanelHostTest, CloseMenusClosesTheOpenPopupOnly) {
    const auto handle = host.create({"settings", "Settings", {300, 200}});
    host.makeKeyAndOrderFront(handle);
    // The host is never handed this menu, so closeMenus has to find it as the open popup.
    QMenu menu;
    menu.addAction(QStringLiteral("Settings…"));
    // popup returns at once, where exec would block the test until the menu closed.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    host.closeMenus();
    EXPECT_FALSE(menu.isVisible());
    // The panel is a top-level window too, so it must stay open and send no close notice.
    EXPECT_TRUE(host.window(handle)->isVisible());
    EXPECT_THAT(closed, IsEmpty());
    host.closeMenus();  // none open: nothing
}

}  // namespace
}  // namespace qb::ui::test
