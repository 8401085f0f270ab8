// Links, script navigations, other schemes and popups of a web app on the real engine.
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QWebEngineView>

#include "WebHostFixture.h"
#include "webhost/DesktopPorts.h"

namespace qb::webhost::test {
namespace {

class NavigationTest : public WebHostTest {};

TEST_F(NavigationTest, LinksStayOrLeaveByWhoFollowsThem) {
    const std::string off = site_.other("/off?label_name[]=bug");
    site_.page("/", "<title>Home</title>"
                    "<a id=same href=/same>same</a> <a id=off href='" + off + "'>off</a>"
                    " <a id=mail href='mailto:someone@example.com'>mail</a>"
                    " <a id=file href='file:///etc/passwd'>file</a>"
                    " <button id=button onclick=\"location.href = '" + site_.other("/landed") + "'\">go</button>");
    site_.page("/same", "<title>Same</title>");
    site_.page("/scripted", "<title>Scripted</title>");
    site_.page("/landed", "<title>Landed</title>");
    startHost();
    QWebEngineView* view = controller_->view();

    // Script navigations, no user action yet: another site loads in the window, another
    // program's scheme goes nowhere.
    js(view, QString::fromStdString("location.href = '" + site_.other("/scripted") + "'; true"));
    ASSERT_TRUE(waitForLoad(view, site_.other("/scripted")));
    view->load(QUrl(QString::fromStdString(site_.home("/"))));
    ASSERT_TRUE(waitForLoad(view, site_.home("/")));
    js(view, "location.href = 'mailto:script@example.com'; true");

    // A button the user presses that moves to another site by script: it loads in the window too.
    ASSERT_TRUE(pressReturnOn(view, "button"));
    ASSERT_TRUE(waitForLoad(view, site_.other("/landed")));
    EXPECT_TRUE(opener_.opened.empty());
    view->load(QUrl(QString::fromStdString(site_.home("/"))));
    ASSERT_TRUE(waitForLoad(view, site_.home("/")));

    // A clicked link to another site goes to the browser (brackets escaped) and the page stays.
    ASSERT_TRUE(pressReturnOn(view, "off"));
    ASSERT_TRUE(waitUntil([&] { return !opener_.opened.empty(); }));
    EXPECT_EQ(opener_.opened, std::vector<std::string>{site_.other("/off?label_name%5B%5D=bug")});
    EXPECT_EQ(view->url().toString().toStdString(), site_.home("/"));

    // A clicked mailto: link goes to its program; a file: link never leaves.
    ASSERT_TRUE(pressReturnOn(view, "mail"));
    ASSERT_TRUE(waitUntil([&] { return opener_.opened.size() == 2; }));
    EXPECT_EQ(opener_.opened[1], "mailto:someone@example.com");
    ASSERT_TRUE(pressReturnOn(view, "file"));
    ASSERT_TRUE(pressReturnOn(view, "same"));
    ASSERT_TRUE(waitForLoad(view, site_.home("/same")));
    EXPECT_EQ(opener_.opened.size(), 2u);
}

TEST_F(NavigationTest, PopupsOpenAsWindowsOfTheApp) {
    site_.page("/", "<title>Home</title>"
                    "<button id=same onclick=\"window.open('/popup')\">same</button>"
                    "<button id=signin onclick=\"window.open('" + site_.other("/signin") + "')\">signin</button>"
                    "<button id=blank onclick=\"var w = window.open(''); w.location.href = '" + site_.home("/later") +
                    "'\">blank</button>"
                    "<button id=blankmail onclick=\"var w = window.open(''); w.location.href = 'mailto:blank@example.com'\">"
                    "blankmail</button>");
    site_.page("/popup", "<title>Popup</title>");
    site_.page("/signin", "<title>Sign in</title>");
    site_.page("/later", "<title>Later</title>");
    startHost();
    QWebEngineView* view = controller_->view();
    const auto& popups = controller_->popups();

    ASSERT_TRUE(pressReturnOn(view, "same"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 1; }));
    follow(popups[0]->view);
    ASSERT_TRUE(waitForLoad(popups[0]->view, site_.home("/popup")));
    EXPECT_EQ(popups[0]->window->size(), QSize(900, 708));  // slim: 680 plus the bar

    // A sign-in popup on another site loads its first page in the popup.
    ASSERT_TRUE(pressReturnOn(view, "signin"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 2; }));
    follow(popups[1]->view);
    ASSERT_TRUE(waitForLoad(popups[1]->view, site_.other("/signin")));

    // A blank popup keeps the address its opener gives it.
    ASSERT_TRUE(pressReturnOn(view, "blank"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 3; }));
    follow(popups[2]->view);
    ASSERT_TRUE(waitForLoad(popups[2]->view, site_.home("/later")));
    EXPECT_FALSE(popups[2]->deferred);
    EXPECT_TRUE(opener_.opened.empty());

    // Closed by its page or by its window: nothing of it is left.
    js(popups[0]->view, "window.close(); true");
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 2; }));
    EXPECT_EQ(popups[0]->view->url().toString().toStdString(), site_.other("/signin"));
    popups[0]->window->close();
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 1; }));
    EXPECT_EQ(popups[0]->view->url().toString().toStdString(), site_.home("/later"));

    // A blank popup sent to another program's scheme: the address goes to that program and the
    // popup closes again.
    const auto visibleWindows = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
    };
    // The popup its page closed goes from the screen one turn later: the main window and the one
    // popup left are all that show before the press.
    ASSERT_TRUE(waitUntil([&] { return visibleWindows() == 2; }));
    ASSERT_TRUE(pressReturnOn(view, "blankmail"));
    ASSERT_TRUE(waitUntil([&] { return !opener_.opened.empty(); }));
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"mailto:blank@example.com"});
    ASSERT_TRUE(waitUntil([&] { return visibleWindows() == 2; }));
    EXPECT_EQ(popups.size(), 1u);

    // Closing the main window closes the rest.
    controller_->window()->close();
    EXPECT_TRUE(popups.empty());
}

TEST_F(NavigationTest, AddressFieldAndKeyCommands) {
    site_.page("/", "<title>Home</title>");
    site_.page("/typed", "<title>Typed</title>");
    startHost();
    QWebEngineView* view = controller_->view();
    QMainWindow* window = controller_->window();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));

    QTest::keyClick(view->focusProxy(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(controller_->addressField()->isVisible());
    EXPECT_EQ(controller_->addressField()->text().toStdString(), site_.home("/"));

    // Another site typed in the field goes to the browser; one of the app's own loads here.
    controller_->addressField()->setText(QString::fromStdString(site_.other("/x")));
    QTest::keyClick(controller_->addressField(), Qt::Key_Return);
    EXPECT_EQ(opener_.opened, std::vector<std::string>{site_.other("/x")});
    EXPECT_FALSE(controller_->addressField()->isVisible());
    QTest::keyClick(view->focusProxy(), Qt::Key_L, Qt::ControlModifier);
    controller_->addressField()->setText(QString::fromStdString(site_.home("/typed")));
    QTest::keyClick(controller_->addressField(), Qt::Key_Return);
    ASSERT_TRUE(waitForLoad(view, site_.home("/typed")));

    // Back with Control+[; Control+Shift+C copies the address.
    QTest::keyClick(view->focusProxy(), Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(waitForLoad(view, site_.home("/")));
    QTest::keyClick(view->focusProxy(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), site_.home("/"));
}

// Frames of other origins (other ports of the same host): one follows a link to another
// program's scheme every 100 ms, the other sends the main page to one. The user's keys in the
// main page hand nothing off; one click into the first frame hands off once, and the user's
// actions in the main page after it lend that frame nothing. The second frame, clicked too,
// never gets the main page's address handed off, whatever the user does in the main page.
TEST_F(NavigationTest, AFrameHandsOffOnlyOnceForAUserActionInIt) {
    TestSite linkSite, topSite;
    linkSite.page("/frame", "<a id=q href='qbtest:x'>q</a><script>setInterval(function () {"
                            " document.getElementById('q').click(); fetch('/tick'); }, 100);</script>");
    topSite.page("/frame", "<p>top</p><script>setInterval(function () {"
                           " try { top.location = 'qbtest:top'; } catch (e) {} fetch('/tick'); }, 100);</script>");
    site_.page("/", std::string("<title>Home</title>") + keyRecorder + "<br><iframe src='http://127.0.0.1:" +
                        std::to_string(linkSite.port()) + "/frame' id=links></iframe><iframe src='http://127.0.0.1:" +
                        std::to_string(topSite.port()) + "/frame' id=tops></iframe>");
    startHost();
    QWebEngineView* view = controller_->view();
    ASSERT_TRUE(activate(controller_->window()));
    ASSERT_TRUE(clickOn(view, "field"));
    ASSERT_TRUE(readyForKeys(view));
    const auto ticksAfter = [&](std::size_t more) {
        const std::size_t target = linkSite.requestsTo("/tick").size() + more;
        return waitUntil([&] { return linkSite.requestsTo("/tick").size() >= target; });
    };
    const auto typeInMainPage = [&](const QString& text) {
        const QString before = js(view, "document.getElementById('field').value").toString();
        return clickOn(view, "field", 1) && xdotool({"type", "--delay", "50", text}) == 0 &&
               waitUntil([&] { return js(view, "document.getElementById('field').value").toString() == before + text; });
    };

    ASSERT_EQ(xdotool({"type", "--delay", "50", "hello"}), 0);
    ASSERT_TRUE(waitUntil([&] { return js(view, "document.getElementById('field').value").toString() == "hello"; }));
    ASSERT_TRUE(ticksAfter(5));
    EXPECT_TRUE(opener_.opened.empty());

    // One click (the page has had its first one): the frame element is then the page's focused one.
    ASSERT_TRUE(clickOn(view, "links", 1));
    ASSERT_TRUE(waitUntil([&] { return !opener_.opened.empty(); }));
    ASSERT_TRUE(ticksAfter(10));
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"qbtest:x"});

    // Within the frame's moment, a click and keys in the main page: each a user action, none the
    // frame's.
    ASSERT_TRUE(typeInMainPage("again"));
    ASSERT_TRUE(ticksAfter(10));
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"qbtest:x"});

    // The engine lets a frame the user clicked move the main page on the main page's own user
    // actions from then on.
    ASSERT_TRUE(clickOn(view, "tops", 1));
    ASSERT_TRUE(ticksAfter(10));
    ASSERT_TRUE(typeInMainPage("more"));
    ASSERT_TRUE(ticksAfter(10));
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"qbtest:x"});
    EXPECT_TRUE(controller_->popups().empty());  // spending the user's actions opens no window
}

// A user action lasts as long as in a browser: a blank popup sent to another program's scheme
// later than that, and a script's navigation to a link whose click the page cancelled, are the
// page's own, not the user's.
TEST_F(NavigationTest, AUserActionDoesNotOutliveItsMoment) {
    const std::string off = site_.other("/off");
    site_.page("/", "<title>Home</title>"
                    "<a id=off href='" + off + "' onclick=\"event.preventDefault(); var to = this.href;"
                    " setTimeout(function () { location.href = to; }, 7000)\">off</a>"
                    " <button id=blank onclick=\"var w = window.open('');"
                    " setTimeout(function () { w.location.href = 'qbtest:late'; fetch('/report?late'); }, 6000)\">"
                    "blank</button>");
    site_.page("/off", "<title>Off</title>");
    startHost();
    QWebEngineView* view = controller_->view();
    const auto& popups = controller_->popups();

    ASSERT_TRUE(pressReturnOn(view, "off"));
    ASSERT_TRUE(pressReturnOn(view, "blank"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 1; }));
    ASSERT_TRUE(popups[0]->deferred);

    // The late address goes nowhere and its popup closes; the link loads in the window.
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?late").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return popups.empty(); }));
    ASSERT_TRUE(waitForLoad(view, off));
    EXPECT_TRUE(opener_.opened.empty()) << opener_.opened.front();
}

// When the desktop cannot take an address, the window says so.
TEST_F(NavigationTest, AFailedHandOffIsReported) {
    site_.page("/", "<title>Home</title><a id=mail href='mailto:someone@example.com'>mail</a>");
    opener_.failure = "xdg-mime could not be started.";
    startHost();
    ASSERT_TRUE(pressReturnOn(controller_->view(), "mail"));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = controller_->window()->findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(alert->text().toStdString(), "The address could not be handed to another program");
    EXPECT_EQ(alert->informativeText().toStdString(), "mailto:someone@example.com\n\nxdg-mime could not be started.");
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    alert->close();
}

// Regression: a link to another site that the desktop could not open did nothing, while the
// program the desktop ran for it (GNOME's gio, without a handler for web links) reported on
// standard error. The window now says so whenever the hand-off fails: with the real xdg-mime and
// xdg-open, a desktop of the test's own (no desktop named, so xdg-open runs the handler itself
// and ends with its failure) whose handler of web links fails, or which has none.
TEST_F(NavigationTest, ALinkTheDesktopCouldNotOpenIsToldInTheWindow) {
    const std::string off = site_.other("/off");
    site_.page("/", "<title>Home</title><a id=off href='" + off + "'>off</a>");
    const std::string desktop = home() + "/desktop";
    std::filesystem::create_directories(desktop + "/applications");
    const auto writeProgram = [&](const std::string& name, const std::string& body) {
        std::ofstream(desktop + "/" + name) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(desktop + "/" + name, std::filesystem::perms::owner_all);
    };
    // As gio fails on a web link it has no program for.
    writeProgram("failing", "printf 'failing: %s: Error resolving\\n' \"$1\" >> '" + desktop + "/failed'\nexit 1\n");
    std::ofstream(desktop + "/applications/qb-failing.desktop")
        << "[Desktop Entry]\nType=Application\nName=Failing\nExec=" << desktop << "/failing %u\n";
    for (const char* tool : {"xdg-mime", "xdg-open"}) {
        writeProgram(tool, "exec env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u GNOME_DESKTOP_SESSION_ID"
                           " -u KDE_FULL_SESSION -u BROWSER XDG_CONFIG_HOME='" + desktop + "' XDG_CONFIG_DIRS='" +
                           desktop + "' XDG_DATA_HOME='" + desktop + "' XDG_DATA_DIRS='" + desktop + "' /usr/bin/" +
                           tool + " \"$@\"\n");
    }
    XdgUrlOpener opener(QString::fromStdString(desktop + "/xdg-mime"), QString::fromStdString(desktop + "/xdg-open"));
    desktopOpener_ = &opener;

    struct Case {
        const char* defaults;  // mimeapps.list
        std::string why;
        std::string ran;  // what the handler was given
    };
    const Case cases[] = {
        {"[Default Applications]\nx-scheme-handler/http=qb-failing.desktop\n", "xdg-open could not open it (exit status 4).",
         "failing: " + off + ": Error resolving\n"},
        {"[Default Applications]\n", "Your desktop has no program set to open web links.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::ofstream(desktop + "/mimeapps.list") << c.defaults;
        std::filesystem::remove(desktop + "/failed");
        ASSERT_NO_FATAL_FAILURE(startHost());
        ASSERT_TRUE(pressReturnOn(controller_->view(), "off"));
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (alert = controller_->window()->findChild<QMessageBox*>()) != nullptr; }));
        EXPECT_EQ(alert->text().toStdString(), "The address could not be handed to another program");
        EXPECT_EQ(alert->informativeText().toStdString(), off + "\n\n" + c.why);
        EXPECT_EQ(controller_->view()->url().toString().toStdString(), site_.home("/"));
        std::ifstream failed(desktop + "/failed");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(failed), {}), c.ran);
        stopHost();
    }
    desktopOpener_ = nullptr;
}

}  // namespace
}  // namespace qb::webhost::test
