// Keys a user presses in a web app's windows, sent through the X server: Control keys the page
// uses reach it, the window keys act in popups as in the main window, and the address field
// comes with Ctrl+L and goes with Escape.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "WebHostFixture.h"

namespace qb::webhost::test {
namespace {

class WindowKeysTest : public WebHostTest {
protected:
    // The page's record of keydown events, once it holds `expected` (or what it held at the end).
    std::string keysOnceThere(QWebEngineView* view, const std::string& expected) {
        std::string keys;
        waitUntil([&] { return (keys = js(view, "keys.join(' ')").toString().toStdString()) == expected; }, 10000);
        return keys;
    }
};

QAction* menuAction(QMainWindow* window, const QString& text) {
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
    }
    return nullptr;
}

// In the standard chrome, whose menu bar lists the commands.
TEST_F(WindowKeysTest, CtrlHAndCtrlMGoToThePage) {
    writeConfig("[general]\nwindow_style = \"standard\"\n");
    site_.page("/", std::string("<title>Keys</title>") + keyRecorder);
    startHost();
    QMainWindow* window = controller_->window();
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(clickOn(controller_->view(), "field"));
    ASSERT_TRUE(readyForKeys(controller_->view()));

    ASSERT_EQ(xdotool({"key", "ctrl+h", "ctrl+m", "a"}), 0);
    EXPECT_EQ(keysOnceThere(controller_->view(), "Control Ctrl+h Control Ctrl+m a"), "Control Ctrl+h Control Ctrl+m a");
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), window);
    // The menu items stay, without those keys; the window keys stay.
    const std::pair<QString, QKeySequence> items[] = {
        {"Hide Mail", {}}, {"Minimize", {}}, {"Close", QKeySequence("Ctrl+W")}, {"Quit Mail", QKeySequence("Ctrl+Q")}};
    for (const auto& [text, keys] : items) {
        QAction* action = menuAction(window, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        EXPECT_EQ(action->shortcut(), keys) << text.toStdString();
    }
}

TEST_F(WindowKeysTest, PopupsCloseAndQuitWithTheWindowKeys) {
    site_.page("/", "<title>Home</title><a id=pop href=/popup target=_blank>pop</a>");
    site_.page("/popup", "<title>Popup</title>");
    startHost();
    QMainWindow* window = controller_->window();
    const auto& popups = controller_->popups();
    const auto openPopup = [&] {
        return pressReturnOn(controller_->view(), "pop") && waitUntil([&] { return popups.size() == 1; }) &&
               activate(popups[0]->window);
    };

    ASSERT_TRUE(openPopup());
    ASSERT_EQ(xdotool({"key", "ctrl+w"}), 0);
    ASSERT_TRUE(waitUntil([&] { return popups.empty(); }, 10000));
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(openPopup());
    ASSERT_EQ(xdotool({"key", "ctrl+q"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 10000));
    EXPECT_TRUE(popups.empty());
}

// Regression: after Ctrl+L, Escape left the address field up, and going back left the old
// address in it.
TEST_F(WindowKeysTest, TheAddressFieldFollowsThePageAndEscapePutsItAway) {
    site_.page("/", "<title>Home</title>");
    site_.page("/second", "<title>Second</title>");
    startHost();
    QWebEngineView* view = controller_->view();
    view->load(QUrl(QString::fromStdString(site_.home("/second"))));
    ASSERT_TRUE(waitForLoad(view, site_.home("/second")));
    ASSERT_TRUE(activate(controller_->window()));
    QLineEdit* address = controller_->addressField();

    ASSERT_EQ(xdotool({"key", "ctrl+l"}), 0);
    ASSERT_TRUE(waitUntil([&] { return address->isVisible() && address->hasFocus(); }, 10000));
    EXPECT_EQ(address->text().toStdString(), site_.home("/second"));
    ASSERT_EQ(xdotool({"key", "ctrl+bracketleft"}), 0);
    ASSERT_TRUE(waitForLoad(view, site_.home("/")));
    EXPECT_TRUE(waitUntil([&] { return address->text().toStdString() == site_.home("/"); }, 10000))
        << address->text().toStdString();

    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(waitUntil([&] { return !address->isVisible(); }, 10000));
    EXPECT_FALSE(address->hasFocus());

    // Typed text is the user's: a navigation meanwhile leaves it alone.
    ASSERT_EQ(xdotool({"key", "ctrl+l"}), 0);
    ASSERT_TRUE(waitUntil([&] { return address->isVisible() && address->hasFocus(); }, 10000));
    ASSERT_EQ(xdotool({"type", "--delay", "20", "elsewhere"}), 0);
    ASSERT_TRUE(waitUntil([&] { return address->text() == "elsewhere"; }, 10000)) << address->text().toStdString();
    view->load(QUrl(QString::fromStdString(site_.home("/second"))));
    ASSERT_TRUE(waitForLoad(view, site_.home("/second")));
    EXPECT_EQ(address->text(), "elsewhere");
}

}  // namespace
}  // namespace qb::webhost::test
