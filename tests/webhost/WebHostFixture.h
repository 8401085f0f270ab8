// One web app in-process per test: a temporary home, recording ports, the engine profile and the
// window controller, against the test's own HTTP site. Waits run the event loop until a
// condition holds; nothing sleeps. Real input goes through the X server with xdotool, and
// window frames are read back from the X server.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QMargins>
#include <QRect>
#include <QTest>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TestSite.h"
#include "X11TestServer.h"
#include "core/webpage/PageScript.h"
#include "webhost/HostPorts.h"
#include "webhost/WebProfile.h"
#include "webhost/WebWindowController.h"
#include "support/MachineDeadline.h"

namespace qb::webhost::test {

struct RecordingOpener : UrlOpener {
    std::vector<std::string> opened;
    std::string failure;  // when set, every offer fails with it
    void offer(const std::string& url, std::function<void(const std::string&)> failed) override {
        opened.push_back(url);
        if (!failure.empty()) failed(failure);
    }
};

struct RecordingNotifier : Notifier {
    std::vector<std::pair<std::string, std::string>> shown;
    void notify(const std::string& title, const std::string& body) override { shown.emplace_back(title, body); }
};

struct RecordingBadge : Badge {
    std::vector<std::optional<std::int64_t>> counts;
    void setCount(std::optional<std::int64_t> count) override { counts.push_back(count); }
};

// Runs the event loop until `done()` holds; false after `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    qb::test::MachineDeadline deadline(timeoutMs);
    while (!done()) {
        if (deadline.expired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs an X tool (xdotool, wmctrl) to its end while the event loop runs. Its exit status, or -1;
// its standard output in `output` when asked for.
inline int runTool(const QString& program, const QStringList& arguments, std::string* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000)) return -1;
    if (output != nullptr) *output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Real input through the X server's XTEST extension.
inline int xdotool(const QStringList& arguments) { return runTool("xdotool", arguments); }

// Makes the window the one that takes the keyboard and waits until Qt sees it active.
inline bool activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    return waitUntil([&] { return QApplication::activeWindow() == window; }, 10000);
}

// The window's outer frame as the X server has it: its client area on the root grown by the
// window manager's _NET_FRAME_EXTENTS (the decorations), none when the window has no frame (no
// extents set, or not put in a frame window); nothing while the window is not on the server.
struct XFrame {
    QRect outer;
    QMargins extents;
};
std::optional<XFrame> xFrame(unsigned long windowId);
std::optional<QRect> outerFrame(unsigned long windowId);
std::optional<QRect> outerFrame(const QWidget* window);
// The outer frame once the manager has framed the window (a title bar on top); nothing before.
std::optional<QRect> framedOuter(unsigned long windowId);
// In how many directions the manager has the window maximized (_NET_WM_STATE, which tells a
// one-way maximize Qt has no word for): 0, 1 or 2.
std::size_t maximizedWays(unsigned long windowId);
// Waits until the window manager has handled everything sent to it before (a window taken in
// anew, say): what the server shows after it is no longer a step on the way. False when the
// manager did not answer within 10 s.
bool syncWithManager();

// A field that records its keydown events as "Ctrl+h", "Control", "a" in window.keys (Shift
// alone is left out: readyForKeys spends it).
inline constexpr const char* keyRecorder =
    "<input id=field><script>window.keys = [];"
    "document.getElementById('field').addEventListener('keydown', function (e) {"
    " if (e.key !== 'Shift') keys.push((e.ctrlKey && e.key !== 'Control' ? 'Ctrl+' : '') + e.key); });</script>";

class WebHostTest : public testing::Test {
protected:
    void SetUp() override {
        if (x11test::X11TestServer::shared() == nullptr || qApp == nullptr) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string_view(ci) == "true")
                FAIL() << "X11 test server unavailable: " << x11test::X11TestServer::whyUnavailable();
            GTEST_SKIP() << "X11 test server unavailable: " << x11test::X11TestServer::whyUnavailable();
        }
        home_ = std::filesystem::temp_directory_path() /
                ("qb-webhost-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }

    void TearDown() override {
        stopHost();
        std::error_code ignored;  // the engine may still be writing its storage
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

    std::string home() const { return home_.string(); }

    // Replaces config.toml the way every writer does: a new file renamed over the old one.
    void writeConfig(const std::string& text) {
        const std::filesystem::path folder = home_ / ".config/quillbay";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "config.toml.tmp") << text;
        std::filesystem::rename(folder / "config.toml.tmp", folder / "config.toml");
    }

    void startHost(const std::string& path = "/") { startHostAt(site_.home(path)); }
    // Closes the web app's window and its profile, as when the program ends.
    void stopHost() {
        controller_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // pages before their profile
        delete profile_;
        profile_ = nullptr;
    }
    // The web app of another address, which the test's site must serve.
    void startHostAt(const std::string& homeURL) {
        HostIdentity identity;
        identity.homeURL = homeURL;
        identity.slug = "mail";
        identity.dataStoreID = Uuid::parse(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        identity.name = "Mail";
        identity.bundleIdentifier = "app.quillbay.web.mail";
        const PageScript::PageSettings settings =
            PageScript::userCode(PageScript::loadConfig(UserFolders(home())), identity.slug, identity.bundleIdentifier);
        profile_ = makeProfile(identity, UserFolders(home()), settings);
        controller_ = std::make_unique<WebWindowController>(HostSetup{identity, UserFolders(home()), {opener(), &notifier_, &badge_}},
                                                            profile_);
        follow(controller_->view());
        controller_->start();
        ASSERT_TRUE(waitForLoad(controller_->view(), homeURL));
        ASSERT_TRUE(takesKeys(controller_->view()));
    }

    // The engine may drop the first key events a page gets (always through the X server, now
    // and then from Qt's own events, most often when a key follows the end of a load into a
    // new renderer closely, as on a busy machine): a finished load is no sign that the page
    // takes keys. Shift presses until the page has seen one, so the keys a test presses arrive.
    bool takesKeys(QWebEngineView* view) {
        js(view, "window.sawKey = false; if (!window.watchesKeys) { window.watchesKeys = true;"
                 " addEventListener('keydown', function () { sawKey = true; }, true); } true");
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::keyClick(view->focusProxy() != nullptr ? view->focusProxy() : view, Qt::Key_Shift);
            if (waitUntil([&] { return js(view, "sawKey").toBool(); }, 1000)) return true;
        }
        return false;
    }

    // Remembers the address of each finished load of the view's page, for as long as this test
    // runs: a page the test leaves behind reports to no later one.
    void follow(QWebEngineView* view) {
        QWebEnginePage* page = view->page();
        QObject::connect(page, &QWebEnginePage::loadFinished, &followers_,
                         [this, page](bool) { finished_[page] = page->url().toString().toStdString(); });
    }

    bool waitForLoad(QWebEngineView* view, const std::string& url) {
        return waitUntil([&] { return finished_[view->page()] == url; });
    }

    // A script's answer, shared with the engine's callback: an answer that comes after the
    // wait for it gave up lands here, never in the frame of a call that has returned.
    using ScriptAnswer = std::shared_ptr<const std::optional<QVariant>>;

    // Runs a script in the page's own world and returns at once; its answer arrives later.
    static ScriptAnswer runJs(QWebEngineView* view, const QString& code) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(code, [answer](const QVariant& value) { *answer = value; });
        return answer;
    }

    // The result of a script in the page's own world. A page that does not answer within
    // `limitMs` fails the test, and the result is then empty.
    static QVariant js(QWebEngineView* view, const QString& code, int limitMs = 10000) {
        const ScriptAnswer answer = runJs(view, code);
        if (!waitUntil([&] { return answer->has_value(); }, limitMs)) {
            ADD_FAILURE() << "the page did not answer within " << limitMs << " ms: " << code.left(200).toStdString();
            return {};
        }
        return **answer;
    }

    // A real key press: Return on the element with this id, focused first, once the page takes
    // keys; true once the page has seen the key's release (or has made way for the document the
    // key led to), so what the test does next cannot overtake the key. False when the element
    // cannot be focused or the page never takes the key.
    [[nodiscard]] bool pressReturnOn(QWebEngineView* view, const QString& id);

    // A click through the X server in the middle of the element with this id (the window must
    // be in front); true once the element is the page's focused one. The engine drops the
    // first click a page gets through the X server, so the click is repeated while the page
    // has not seen it, up to `attempts` times.
    bool clickOn(QWebEngineView* view, const QString& id, int attempts = 5) {
        const QStringList box = js(view, "var r = document.getElementById('" + id + "').getBoundingClientRect();"
                                         " [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)].join(',')")
                                    .toString()
                                    .split(',');
        if (box.size() != 2) return false;
        const QPoint at = view->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt()));
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}) != 0) return false;
            const bool focused = waitUntil(
                [&] { return js(view, "document.hasFocus() && document.activeElement.id").toString() == id; }, 2000);
            if (focused) return true;
        }
        return false;
    }

    // Likewise the first key: Shift presses until the page has seen one, so every key after
    // them arrives.
    bool readyForKeys(QWebEngineView* view) {
        js(view, "window.sawKey = false; addEventListener('keydown', function () { sawKey = true; }, true); true");
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (xdotool({"key", "shift"}) != 0) return false;
            if (waitUntil([&] { return js(view, "sawKey").toBool(); }, 1000)) return true;
        }
        return false;
    }

    TestSite site_;
    RecordingOpener opener_;
    // The opener the next host is given, when not opener_; the test stops that host before the
    // opener goes.
    UrlOpener* desktopOpener_ = nullptr;
    UrlOpener* opener() { return desktopOpener_ != nullptr ? desktopOpener_ : &opener_; }
    RecordingNotifier notifier_;
    RecordingBadge badge_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<WebWindowController> controller_;
    std::map<QWebEnginePage*, std::string> finished_;

private:
    std::filesystem::path home_;
    static inline int counter_ = 0;
    QObject followers_;  // the context of follow()'s connections, gone with this test
};

// Keys reach the page on another way than scripts: a script run right after a key press (the
// next element's focus, say) may come first, so the press is over only when the page says so.
inline bool WebHostTest::pressReturnOn(QWebEngineView* view, const QString& id) {
    if (!js(view, "window.returnUp = false; if (!window.watchesReturn) { window.watchesReturn = true;"
                  " addEventListener('keyup', function (k) { if (k.key === 'Enter') returnUp = true; }, true); }"
                  " var e = document.getElementById('" + id + "'); e.focus(); document.activeElement === e")
             .toBool())
        return false;
    if (!takesKeys(view)) return false;
    QTest::keyClick(view->focusProxy() != nullptr ? view->focusProxy() : view, Qt::Key_Return);
    return waitUntil([&] { return js(view, "window.returnUp !== false").toBool(); }, 10000);
}

}  // namespace qb::webhost::test
