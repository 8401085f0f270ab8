// What a page may do on its own, on the real engine: windows it opens without the user take no
// keys and come a few at a time, a window it fills in itself is refused rather than ending the
// host, and the window says what was refused.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

#include "WebHostFixture.h"

namespace qb::webhost::test {
namespace {

class PageLimitsTest : public WebHostTest {
protected:
    void TearDown() override {
        if (typing_ != nullptr) {
            typing_->kill();
            typing_->waitForFinished(10000);
        }
        WebHostTest::TearDown();
    }

    // The notice with this headline, when one shows.
    static QMessageBox* notice(const QString& headline) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box != nullptr && box->isVisible() && box->text() == headline) return box;
        }
        return nullptr;
    }

    static std::size_t visibleWindows() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return static_cast<std::size_t>(std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
            return w->isVisible() && qobject_cast<QMessageBox*>(w) == nullptr;
        }));
    }

    // Another program the user types into: an xterm copying its keys into a file. True once it
    // has the keyboard.
    bool startTyping() {
        typed_ = home() + "/typed";
        typing_ = std::make_unique<QProcess>();
        typing_->start("xterm", {"-class", "QbTyping", "-geometry", "60x8+0+0", "-e", "sh", "-c",
                                 QString::fromStdString("stty -icanon -echo; exec cat > '" + typed_ + "'")});
        std::string found;
        if (!waitUntil([&] {
                return runTool("xdotool", {"search", "--onlyvisible", "--class", "^QbTyping$"}, &found) == 0;
            }))
            return false;
        const QString id = QString::fromStdString(found.substr(0, found.find('\n')));
        return waitUntil([&] {
            std::string active;
            if (runTool("xdotool", {"getactivewindow"}, &active) == 0 && active.substr(0, active.find('\n')) == id.toStdString())
                return QApplication::activeWindow() == nullptr;
            (void)xdotool({"windowactivate", "--sync", id});
            return false;
        });
    }

    // What arrived, each run of one character as one: the X server repeats a key held past its
    // repeat delay, as xdotool's key can be on a loaded machine between its press and release.
    // The texts typed here never hold a character twice in a row.
    std::string typed() const {
        std::ifstream in(typed_);
        std::string keys;
        for (char c; in.get(c);) {
            if (keys.empty() || keys.back() != c) keys.push_back(c);
        }
        return keys;
    }

    // A real click through the X server on the box's OK; true once the box is gone.
    static bool clickOk(QMessageBox* box) {
        QPointer<QMessageBox> guard(box);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (ok == nullptr || !waitUntil([&] { return ok->isVisible(); }) || !syncWithManager()) return false;
        const QPoint at = ok->mapToGlobal(ok->rect().center());
        if (xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}) != 0) return false;
        return waitUntil([&] { return guard == nullptr || !guard->isVisible(); });
    }

    std::unique_ptr<QProcess> typing_;
    std::string typed_;
};

const QString refusedWindow = "A window the page opened was refused";

// Regression: a page writing into a window it had just opened ended the host (SIGSEGV): the
// engine cannot paint a window whose first document a script filled in, instead of loading a
// page into it. Such a window is never shown but refused (the page sees it closed), and the
// window says so, whoever opens it and however.
TEST_F(PageLimitsTest, AWindowThePageFillsInItselfIsRefusedNotACrash) {
    TestSite frameSite;
    const std::string fill =
        "<script>function fill(address, how) { var w = window.open(address); how(w); fetch('/report?written');"
        " var check = setInterval(function () { if (w.closed) { clearInterval(check); fetch('/report?closed'); } }, 50); }"
        " function write(w) { w.document.write('<p>Written</p>'); w.document.close(); }"
        " function inner(w) { w.document.body.innerHTML = '<p>Written</p>'; }</script>";
    site_.page("/popup", "<title>Popup</title>");
    frameSite.page("/frame", fill + "<script>fill('', write);</script>");
    struct Case {
        const char* name;
        std::string page;
        const char* press;  // the button the user presses, if any
        TestSite* reporter;
        std::string address;
    };
    const Case cases[] = {
        {"on load", fill + "<script>fill('', write);</script>", nullptr, &site_, "about:blank"},
        {"on a click", fill + "<button id=go onclick=\"fill('', inner)\">go</button>", "go", &site_, "about:blank"},
        {"from a frame of another site", "<iframe src='" + frameSite.other("/frame") + "'></iframe>", nullptr, &frameSite,
         "about:blank"},
        {"before its address loads", fill + "<script>fill('/popup', write);</script>", nullptr, &site_,
         site_.home("/popup")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopHost();
        site_.page("/", "<title>Home</title>" + c.page);
        const std::size_t closedBefore = c.reporter->requestsTo("/report?closed").size();
        startHost();
        if (c.press != nullptr) {
            ASSERT_TRUE(pressReturnOn(controller_->view(), c.press));
        }
        ASSERT_TRUE(waitUntil([&] { return c.reporter->requestsTo("/report?closed").size() > closedBefore; }));

        EXPECT_EQ(js(controller_->view(), "6 * 7").toInt(), 42);  // the host lives on
        EXPECT_TRUE(controller_->popups().empty());
        EXPECT_TRUE(waitUntil([] { return visibleWindows() == 1; }));
        QMessageBox* said = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (said = notice(refusedWindow)) != nullptr; }));
        EXPECT_EQ(said->informativeText().toStdString(),
                  c.address + "\n\nThe page wrote into the new window itself instead of loading a page into it; "
                              "such a window cannot be shown.");
        EXPECT_EQ(said->textFormat(), Qt::PlainText);
    }
}

// Regression: a window a page opened on a timer was raised and took the keys the user was
// typing into another program. Opened without the user's action in the page (also by a frame
// of another site, which the user's action in the page does not reach), it stays behind: the
// keys go on arriving where the user types. The window a click opens takes the keyboard, as a
// sign-in window should.
TEST_F(PageLimitsTest, AWindowOpenedWithoutTheUserTakesNoKeys) {
    TestSite frameSite;
    site_.page("/grab", "<title>Grab</title><script>addEventListener('keydown', function (e) {"
                        " fetch('/report?key=' + e.key); }, true);</script>");
    frameSite.page("/frame", "<script>addEventListener('message', function () { window.open('" + site_.home("/grab") +
                                 "'); });</script>");
    site_.page("/", "<title>Home</title><button id=signin onclick=\"window.open('/grab')\">sign in</button>"
                    "<iframe src='" + frameSite.other("/frame") + "'></iframe>");
    startHost();
    ASSERT_TRUE(startTyping());
    const auto& popups = controller_->popups();

    // The third script asks for a window more than a page gets without the user: what the
    // window says of it takes no keys either.
    const std::pair<const char*, const char*> openers[] = {
        {"the page's script", "window.open('/grab'); true"},
        {"a frame of another site", "frames[0].postMessage('open', '*'); true"},
        {"the page's script, one too many", "window.open('/grab'); window.open('/grab'); true"},
    };
    std::string expected;
    for (const auto& [who, script] : openers) {
        SCOPED_TRACE(who);
        const std::size_t before = popups.size();
        js(controller_->view(), script);
        ASSERT_TRUE(waitUntil([&] { return popups.size() == before + 1 && popups.back()->window->isVisible(); }));
        if (popups.size() == 3) {  // a page gets 3 windows without the user
            ASSERT_TRUE(waitUntil([] { return notice(refusedWindow) != nullptr; }));
        }
        ASSERT_TRUE(syncWithManager());
        expected += "uvwxyz";
        ASSERT_EQ(xdotool({"type", "--delay", "50", "uvwxyz"}), 0);
        waitUntil([&] { return typed().size() + site_.requestsTo("/report?key").size() >= expected.size(); }, 10000);
        EXPECT_EQ(typed(), expected);
        EXPECT_TRUE(site_.requestsTo("/report?key").empty());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    }

    // The user's key press on the page's button: the sign-in window takes the keyboard.
    ASSERT_EQ(xdotool({"windowactivate", "--sync", QString::number(controller_->window()->winId())}), 0);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == controller_->window(); }));
    ASSERT_TRUE(js(controller_->view(), "document.getElementById('signin').focus(); document.activeElement.id").toString() ==
                "signin");
    ASSERT_TRUE(readyForKeys(controller_->view()));
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 4 && QApplication::activeWindow() == popups.back()->window; }));
}

// Regression: 60 windows opened on load gave 59 windows (1.83 GB). A page gets 3 windows for
// each click or key press (and 3 before the first), and the web app keeps 8 popups open at most;
// the window says what it refused.
TEST_F(PageLimitsTest, PopupsComeAFewPerUserActionAndEightAtMost) {
    site_.page("/p", "<title>Popup</title>");
    site_.page("/", "<title>Home</title><button id=more onclick=\"for (var i = 0; i < 3; ++i) window.open('/p')\">more"
                    "</button><script>var opened = [];"
                    " for (var i = 0; i < 60; ++i) opened.push(window.open('/p?' + i));"
                    " var check = setInterval(function () {"
                    "  if (opened.filter(function (w) { return w.closed; }).length === 57) {"
                    "   clearInterval(check); fetch('/report?settled'); } }, 50);</script>");
    startHost();
    const auto& popups = controller_->popups();
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?settled").empty(); }));
    EXPECT_EQ(popups.size(), 3u);
    QMessageBox* said = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (said = notice(refusedWindow)) != nullptr; }));
    EXPECT_EQ(said->informativeText().toStdString(),
              site_.home("/p?59") + "\n\nA page may open 3 windows for each click or key press.\n\nRefused 57 times so far.");
    said->close();

    // Each press lends 3 more, up to 8 open.
    ASSERT_TRUE(pressReturnOn(controller_->view(), "more"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 6; }));
    ASSERT_TRUE(pressReturnOn(controller_->view(), "more"));
    ASSERT_TRUE(waitUntil([&] { return (said = notice(refusedWindow)) != nullptr; }));
    EXPECT_EQ(popups.size(), 8u);
    EXPECT_EQ(said->informativeText().toStdString(),
              site_.home("/p") + "\n\n8 windows of Mail are open. Close one to let the page open another.");
    ASSERT_TRUE(waitUntil([&] { return visibleWindows() == 9; }));

    // One closed: the next press opens one again.
    said->close();
    popups.front()->window->close();
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 7; }));
    ASSERT_TRUE(pressReturnOn(controller_->view(), "more"));
    ASSERT_TRUE(waitUntil([&] { return notice(refusedWindow) != nullptr; }));
    EXPECT_EQ(popups.size(), 8u);
}

// Regression: windows that never show (the page's window.open() sent nowhere, a load answered
// 204 No Content, a load stopped) stayed open off screen, running, and filled the 8 a web app
// keeps open, with nothing on screen the user could close. Such a window goes (its opener sees
// it closed); one the user's press opened goes too, once a download its load may have become
// could no longer use that press.
TEST_F(PageLimitsTest, AWindowThatNeverShowsGoes) {
    site_.route("/none", TestSite::Response{"text/html", "", {}, "204 No Content"});
    TestSite::Response held;
    held.held = true;
    site_.route("/held", held);
    site_.page("/", "<title>Home</title><button id=none onclick=\"opened.pressed = window.open('/none')\">none</button>"
                    "<script>var opened = {};</script>");
    startHost();
    const auto& popups = controller_->popups();
    js(controller_->view(), "opened.blank = window.open(''); opened.empty = window.open('/none');"
                            " opened.held = window.open('/held'); true");
    ASSERT_EQ(popups.size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/held").empty(); }));
    js(controller_->view(), "opened.held.stop(); true");
    ASSERT_TRUE(pressReturnOn(controller_->view(), "none"));
    ASSERT_TRUE(waitUntil([&] { return site_.requestsTo("/none").size() == 2; }));

    EXPECT_TRUE(waitUntil([&] { return popups.empty(); }));
    // The opener learns of each window's end a little later.
    const auto closed = [&] {
        return js(controller_->view(), "Object.keys(opened).filter(function (k) { return opened[k].closed; }).sort().join()")
            .toString()
            .toStdString();
    };
    waitUntil([&] { return closed() == "blank,empty,held,pressed"; });
    EXPECT_EQ(closed(), "blank,empty,held,pressed");
    EXPECT_EQ(visibleWindows(), 1u);
}

// Regression: closing what the window said of a refused window lent the page 3 windows more,
// as if the user had acted in the page. Only a click or key press in the page's own window does.
TEST_F(PageLimitsTest, ClicksOutsideThePageLendItNoWindows) {
    site_.page("/p", "<title>Popup</title>");
    site_.page("/", "<title>Home</title><script>for (var i = 0; i < 3; ++i) window.open('/p');</script>");
    startHost();
    const auto& popups = controller_->popups();
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 3; }));
    const std::string why = site_.home("/p") + "\n\nA page may open 3 windows for each click or key press.";
    // The page asks for one more: refused, and said, the first time; the notice is then closed.
    const auto openOneMore = [&]() -> QMessageBox* {
        js(controller_->view(), "window.open('/p'); true");
        QMessageBox* said = nullptr;
        if (!waitUntil([&] { return popups.size() > 3 || (said = notice(refusedWindow)) != nullptr; })) return nullptr;
        return said;
    };
    QMessageBox* said = openOneMore();
    ASSERT_NE(said, nullptr);
    ASSERT_TRUE(clickOk(said));
    said = openOneMore();
    EXPECT_EQ(popups.size(), 3u);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->informativeText().toStdString(), why);
}

}  // namespace
}  // namespace qb::webhost::test
