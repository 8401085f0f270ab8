// A web app as the user gets it: `quillbay app add` against the local site writes the bundle,
// the bundle's program is started the way its desktop entry says, and the X tools see one
// window of the web app's own class; a second start raises it instead, two web apps keep
// their cookies apart (also bundles without a data-store key), `app remove` quits a running
// one first, a window-style switch keeps the tile the window manager gave it, and a start the
// engine would refuse, or a relative HOME, says why.
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

#include <unistd.h>

#include <sstream>

#include "WebHostFixture.h"
#include "core/identity/StableIdentity.h"
#include "core/web/DesktopEntry.h"

namespace qb::webhost::test {
namespace {

class WebAppEndToEndTest : public WebHostTest {
protected:
    void SetUp() override {
        WebHostTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The programs installed side by side, as in <prefix>/Quillbay.app/Contents/MacOS.
        macos_ = home() + "/prefix/Quillbay.app/Contents/MacOS";
        std::filesystem::create_directories(macos_);
        std::filesystem::copy_file(QB_CLI_PROGRAM, macos_ + "/quillbay-cli");
        std::filesystem::copy_file(QB_WEBHOST_PROGRAM, macos_ + "/QuillbayWebHost");
        userHome_ = home() + "/user";
        std::filesystem::create_directories(userHome_);
    }

    void TearDown() override {
        for (auto& process : hosts_) {
            process->terminate();
            process->waitForFinished(10000);
        }
        hosts_.clear();
        WebHostTest::TearDown();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(userHome_));
        env.remove("XDG_CONFIG_HOME");
        return env;
    }

    // Runs a program to its end while the site keeps answering; its exit status.
    int run(const QString& program, const QStringList& arguments, std::string* output = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
        if (output != nullptr) *output = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The program of the web app's desktop entry, unquoted as the desktop does.
    std::string execOfEntry(const std::string& bundleIdentifier) {
        std::ifstream in(userHome_ + "/.local/share/applications/" + DesktopEntry::fileId(bundleIdentifier) + ".desktop");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Exec=\"", 0) != 0 || line.back() != '"') continue;
            std::string program;
            for (std::size_t i = 6; i + 1 < line.size(); ++i) {
                if (line[i] == '\\' && i + 2 < line.size()) ++i;
                program += line[i];
            }
            return program;
        }
        return {};
    }

    // Standard error goes to the test's own unless `keepOutput`: then it is kept for the test.
    QProcess* startEntry(const std::string& bundleIdentifier, bool keepOutput = false) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(keepOutput ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        process->start(QString::fromStdString(execOfEntry(bundleIdentifier)), {});
        hosts_.push_back(std::move(process));
        return hosts_.back().get();
    }

    // Titles of the managed windows whose WM_CLASS is (windowClass, windowClass), from xwininfo.
    std::vector<std::string> windowsOfClass(const std::string& windowClass) {
        QProcess xwininfo;
        xwininfo.start("xwininfo", {"-root", "-tree"});
        xwininfo.waitForFinished(10000);
        std::vector<std::string> titles;
        const std::string marker = ": (\"" + windowClass + "\" \"" + windowClass + "\")";
        for (const QByteArray& raw : xwininfo.readAllStandardOutput().split('\n')) {
            const std::string line = raw.toStdString();
            const std::size_t at = line.find(marker);
            const std::size_t open = line.find('"');
            if (at == std::string::npos || open == std::string::npos || open >= at) continue;
            titles.push_back(line.substr(open + 1, at - open - 2));
        }
        return titles;
    }

    bool waitForWindow(const std::string& windowClass, const std::string& title) {
        QElapsedTimer throttle;
        throttle.start();
        return waitUntil(
            [&] {
                if (throttle.elapsed() < 100) return false;
                throttle.restart();
                return windowsOfClass(windowClass) == std::vector<std::string>{title};
            },
            60000);
    }

    // Two web apps of the local site: Alpha sets a cookie, each page reports that it ran.
    void addAlphaAndBeta() {
        site_.route("/a", {"text/html; charset=utf-8", "<title>Alpha Inbox</title><script>fetch('/report?alpha')</script>",
                           {{"Set-Cookie", "who=alpha; Path=/; Max-Age=3600"}}});
        site_.page("/b", "<title>Beta Board</title><script>fetch('/report?beta')</script>");
        const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
        std::string output;
        ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/a")), "--name", "Alpha"}, &output), 0) << output;
        ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/b")), "--name", "Beta"}, &output), 0) << output;
    }

    // A host that refuses to start: Return is pressed on its alert until it has ended (the
    // alert can be listed a moment before it shows and takes keys); it exits with status 1,
    // with `line` among whatever else Qt writes on standard error.
    void expectRefused(QProcess& host, const std::string& windowClass, const QByteArray& line) {
        ASSERT_TRUE(waitUntil(
            [&] {
                if (xdotool({"search", "--onlyvisible", "--classname", QString::fromStdString("^" + windowClass + "$"),
                             "windowactivate", "--sync"}) == 0) {
                    (void)xdotool({"key", "Return"});
                }
                return host.waitForFinished(500) || host.state() == QProcess::NotRunning;
            },
            20000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 1);
        const QList<QByteArray> lines = host.readAllStandardError().split('\n');
        EXPECT_TRUE(lines.contains(line)) << QByteArray(lines.join('\n')).toStdString();
    }

    std::string macos_, userHome_;
    std::vector<std::unique_ptr<QProcess>> hosts_;
};

TEST_F(WebAppEndToEndTest, OwnWindowOneInstanceOwnCookies) {
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    ASSERT_TRUE(std::filesystem::exists(userHome_ + "/.local/share/quillbay/apps/Alpha.app/Contents/MacOS/QuillbayWebHost"));

    startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.alpha", "Alpha Inbox"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?alpha").empty(); }));
    EXPECT_EQ(site_.requestsTo("/report?alpha").front().cookie, "who=alpha");

    // A second start raises the running window and ends.
    QProcess* second = startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(windowsOfClass("app.quillbay.web.alpha"), std::vector<std::string>{"Alpha Inbox"});

    // The other web app has cookies of its own: none of Alpha's.
    startEntry("app.quillbay.web.beta");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.beta", "Beta Board"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?beta").empty(); }));
    EXPECT_EQ(site_.requestsTo("/b").front().cookie, "");
    EXPECT_EQ(site_.requestsTo("/report?beta").front().cookie, "");
}

TEST_F(WebAppEndToEndTest, BundlesWithoutADataStoreKeyRunSideBySide) {
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    for (const char* name : {"Alpha", "Beta"}) {
        // Bundles written before the key existed: the two lines of QBDataStoreUUID taken out.
        const std::string plist = userHome_ + "/.local/share/quillbay/apps/" + name + ".app/Contents/Info.plist";
        std::ifstream in(plist);
        std::string text(std::istreambuf_iterator<char>(in), {}), kept, line;
        std::istringstream lines(text);
        while (std::getline(lines, line)) {
            if (line.find("<key>QBDataStoreUUID</key>") != std::string::npos) {
                std::getline(lines, line);
                continue;
            }
            kept += line + "\n";
        }
        ASSERT_NE(kept, text);
        std::ofstream(plist) << kept;
    }

    startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.alpha", "Alpha Inbox"));
    startEntry("app.quillbay.web.beta");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.beta", "Beta Board"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?beta").empty(); }));
    EXPECT_EQ(site_.requestsTo("/report?beta").front().cookie, "");
    EXPECT_EQ(windowsOfClass("app.quillbay.web.alpha"), std::vector<std::string>{"Alpha Inbox"});
}

// Regressions: "app remove" left a running web app's window open on a deleted bundle; the web
// app kept a folder of the engine's in ~/.local/share/<its id>, outside Quillbay's state folder
// and kept after the removal; and every start printed the engine's graphics set-up.
TEST_F(WebAppEndToEndTest, RemovingARunningWebAppQuitsItFirstAndNothingIsLeftOutside) {
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    QProcess* alpha = startEntry("app.quillbay.web.alpha", true);
    ASSERT_TRUE(waitForWindow("app.quillbay.web.alpha", "Alpha Inbox"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?alpha").empty(); }));

    std::string output;
    ASSERT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"), {"app", "remove", "Alpha", "--yes"}, &output), 0)
        << output;
    EXPECT_EQ(output, "Removed Alpha.\n");
    // The web app was asked to quit and had let go of its data before its bundle went.
    EXPECT_TRUE(waitUntil([&] { return alpha->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(alpha->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(alpha->exitCode(), 0);
    EXPECT_TRUE(windowsOfClass("app.quillbay.web.alpha").empty());
    EXPECT_FALSE(std::filesystem::exists(userHome_ + "/.local/share/quillbay/apps/Alpha.app"));

    // What it kept is in its own data folder, and nothing of it anywhere else in the data home.
    std::vector<std::string> dataHome;
    for (const auto& entry : std::filesystem::directory_iterator(userHome_ + "/.local/share")) {
        dataHome.push_back(entry.path().filename().string());
    }
    std::sort(dataHome.begin(), dataHome.end());
    EXPECT_EQ(dataHome, (std::vector<std::string>{"applications", "quillbay"}));
    const std::string store = userHome_ + "/.local/share/quillbay/web-data/" +
                              StableIdentity::dataStoreIdentifier("app.quillbay.web.alpha").text();
    EXPECT_TRUE(std::filesystem::exists(store + "/storage/Cookies")) << store;

    // Nothing of the engine's set-up was printed.
    const std::string printed = alpha->readAll().toStdString();
    for (const char* dump : {"qt.webenginecontext", "GL Type", "Init Parameters"}) {
        EXPECT_EQ(printed.find(dump), std::string::npos) << printed;
    }

    // Removing a web app that does not run does not wait for it.
    ASSERT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"), {"app", "remove", "Beta", "--yes"}, &output), 0)
        << output;
}

// A sign-in is kept however soon the web app is closed after the page set its cookie: each
// round the page sets a new persistent cookie, the window is closed (Ctrl+W) as soon as the page
// has loaded, and the next start sends that cookie.
TEST_F(WebAppEndToEndTest, ACookieSetJustBeforeTheWindowClosesIsSentAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    constexpr int rounds = 10;
    for (int round = 0; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        site_.route("/a", {"text/html; charset=utf-8", "<title>Alpha Inbox</title><script>fetch('/report?alpha')</script>",
                           {{"Set-Cookie", "who=r" + std::to_string(round) + "; Path=/; Max-Age=3600"}}});
        const std::size_t seen = site_.requestsTo("/a").size();
        QProcess* alpha = startEntry("app.quillbay.web.alpha");
        ASSERT_TRUE(waitUntil([&] { return site_.requestsTo("/report?alpha").size() > seen; }, 60000));
        if (round > 0) {
            EXPECT_EQ(site_.requestsTo("/a").at(seen).cookie, "who=r" + std::to_string(round - 1));
        }
        if (round == rounds) break;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (xdotool({"search", "--onlyvisible", "--classname", "^app.quillbay.web.alpha$", "windowactivate",
                             "--sync"}) == 0) {
                    (void)xdotool({"key", "ctrl+w"});
                }
                return alpha->waitForFinished(500) || alpha->state() == QProcess::NotRunning;
            },
            30000));
        EXPECT_EQ(alpha->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(alpha->exitCode(), 0);
    }
}

// The window style switched while a web app is tiled the way Quillbay tiles it (by the window
// manager, the window never asked for that place): the outer frame stays the tile, the
// manager's title bar taken from inside it, and the window is never left maximized. KWin
// maximizes a window that comes back larger than the work area with its frame added: the right
// half with gap 8, and the right half as tall as the screen, each in a web app started afresh.
TEST_F(WebAppEndToEndTest, AWindowStyleSwitchKeepsTheTileTheManagerGaveIt) {
    site_.page("/", "<title>Home</title>");
    std::string output;
    ASSERT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"),
                  {"app", "add", QString::fromStdString(site_.home("/")), "--name", "Tiled"}, &output),
              0)
        << output;
    const auto writeStyle = [&](const std::string& style) {
        const std::string folder = userHome_ + "/.config/quillbay";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/config.toml.tmp") << "[general]\nwindow_style = \"" << style << "\"\n";
        std::filesystem::rename(folder + "/config.toml.tmp", folder + "/config.toml");
    };
    for (const QRect& tile : {QRect(644, 8, 628, 1064), QRect(640, 0, 640, 1080)}) {
        SCOPED_TRACE(tile.y());
        writeStyle("slim");
        QProcess* host = startEntry("app.quillbay.web.tiled");
        ASSERT_TRUE(waitForWindow("app.quillbay.web.tiled", "Home"));
        std::string found;
        ASSERT_EQ(runTool("xdotool", {"search", "--onlyvisible", "--classname", "^app.quillbay.web.tiled$"}, &found), 0);
        const unsigned long window = std::stoul(found);
        const QString place = QString("0,%1,%2,%3,%4").arg(tile.x()).arg(tile.y()).arg(tile.width()).arg(tile.height());
        ASSERT_EQ(runTool("wmctrl", {"-i", "-r", QString::number(window), "-e", place}), 0);
        ASSERT_TRUE(waitUntil([&] { return outerFrame(window) == tile; }, 10000)) << "slim at the start";

        // Where the window ends counts, not the places it passes while the manager takes it in.
        writeStyle("standard");
        waitUntil([&] { return framedOuter(window) == tile; }, 10000);
        ASSERT_TRUE(syncWithManager());
        waitUntil([&] { return framedOuter(window) == tile; }, 10000);
        EXPECT_EQ(framedOuter(window), tile);
        EXPECT_EQ(maximizedWays(window), 0u);

        writeStyle("slim");
        const auto slimOnTile = [&] { return framedOuter(window) == std::nullopt && outerFrame(window) == tile; };
        waitUntil(slimOnTile, 10000);
        ASSERT_TRUE(syncWithManager());
        waitUntil(slimOnTile, 10000);
        EXPECT_EQ(outerFrame(window), tile);
        EXPECT_EQ(maximizedWays(window), 0u);

        host->terminate();
        ASSERT_TRUE(waitUntil([&] { return host->state() == QProcess::NotRunning; }, 20000));
    }
}

// Regression: a page that opens alert() again as soon as it is answered kept its window open
// against the window manager's close. The window closes, by the manager's close
// (_NET_CLOSE_WINDOW, answered with WM_DELETE_WINDOW) and by Ctrl+W typed into the dialog,
// whatever dialogs the page keeps opening: in the main window, which ends the web app, and in a
// popup, which leaves the main window open.
TEST_F(WebAppEndToEndTest, APageThatKeepsOpeningDialogsStillCloses) {
    site_.page("/", "<title>Home</title>");
    std::string output;
    ASSERT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"),
                  {"app", "add", QString::fromStdString(site_.home("/")), "--name", "Gamma"}, &output),
              0)
        << output;
    const std::string windowClass = "app.quillbay.web.gamma";
    // The visible windows of the web app: its windows by title, and the page's dialog, the one
    // that stands over another (WM_TRANSIENT_FOR).
    struct Listed {
        std::string id, title;
        bool dialog = false;
    };
    const auto windows = [&] {
        std::string found;
        std::vector<Listed> listed;
        runTool("xdotool", {"search", "--onlyvisible", "--classname", QString::fromStdString("^" + windowClass + "$")}, &found);
        std::istringstream ids(found);
        for (std::string id; std::getline(ids, id);) {
            std::string title, transient;
            runTool("xdotool", {"getwindowname", QString::fromStdString(id)}, &title);
            if (!title.empty() && title.back() == '\n') title.pop_back();
            runTool("xprop", {"-id", QString::fromStdString(id), "WM_TRANSIENT_FOR"}, &transient);
            listed.push_back({id, title, transient.find("window id") != std::string::npos});
        }
        return listed;
    };
    const auto idOf = [&](const std::function<bool(const Listed&)>& which) {
        for (const Listed& window : windows()) {
            if (which(window)) return window.id;
        }
        return std::string();
    };
    const auto mainWindow = [](const Listed& w) { return w.title == "Looping"; };
    const auto popup = [](const Listed& w) { return !w.dialog && w.title != "Looping"; };
    // The dialog, once it shows beside `others` windows of the app.
    const auto dialogBeside = [&](std::size_t others) {
        std::string dialog;
        waitUntil([&] {
            const std::vector<Listed> listed = windows();
            dialog.clear();
            for (const Listed& window : listed) {
                if (window.dialog) dialog = window.id;
            }
            return listed.size() == others + 1 && !dialog.empty();
        }, 30000);
        return dialog;
    };
    const auto closeByManager = [&](const std::string& id) {
        return runTool("wmctrl", {"-i", "-c", QString::fromStdString(id)}) == 0;
    };
    const auto typeCtrlW = [&](const std::string& into) {
        return xdotool({"windowactivate", "--sync", QString::fromStdString(into)}) == 0 && xdotool({"key", "ctrl+w"}) == 0;
    };
    // Whether the web app ended by itself; it is ended otherwise, so the next case starts anew.
    const auto ended = [&](QProcess* host) {
        const bool done = waitUntil([&] { return host->state() == QProcess::NotRunning; }, 20000);
        if (!done) {
            host->kill();
            host->waitForFinished(10000);
        }
        return done && host->exitStatus() == QProcess::NormalExit && host->exitCode() == 0;
    };

    const char* loops[] = {"alert('Again')", "confirm('Again?')", "prompt('Again?', 'x')"};
    for (const char* loop : loops) {
        for (const bool byKeys : {false, true}) {
            SCOPED_TRACE(std::string(loop) + (byKeys ? " Ctrl+W" : " manager's close"));
            site_.page("/", std::string("<title>Looping</title><script>onload = function () { for (;;) ") + loop +
                                "; };</script>");
            QProcess* host = startEntry(windowClass);
            const std::string dialog = dialogBeside(1);
            ASSERT_FALSE(dialog.empty());
            ASSERT_TRUE(byKeys ? typeCtrlW(dialog) : closeByManager(idOf(mainWindow)));
            EXPECT_TRUE(ended(host));
        }
    }

    // In a popup: its window closes, the main window stays, then closes too.
    site_.page("/", "<title>Looping</title><script>window.open('/popup');</script>");
    site_.page("/popup", "<title>Popup</title><script>onload = function () { for (;;) alert('Again'); };</script>");
    QProcess* host = startEntry(windowClass);
    ASSERT_FALSE(dialogBeside(2).empty());
    ASSERT_TRUE(closeByManager(idOf(popup)));
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; }, 20000));
    EXPECT_EQ(host->state(), QProcess::Running);
    ASSERT_TRUE(typeCtrlW(idOf(mainWindow)));
    EXPECT_TRUE(ended(host));
}

// Started as root without QTWEBENGINE_DISABLE_SANDBOX, the engine would end the program without
// a word: it says why on standard error and in an alert, and exits with status 1.
TEST_F(WebAppEndToEndTest, RootWithTheSandboxOnSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets this";
    site_.page("/", "<title>Home</title>");
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    std::string output;
    ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/")), "--name", "Rooted"}, &output), 0) << output;
    QProcessEnvironment env = environment();
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QString::fromStdString(execOfEntry("app.quillbay.web.rooted")), {});

    ASSERT_TRUE(waitForWindow("app.quillbay.web.rooted", "Rooted"));
    expectRefused(host, "app.quillbay.web.rooted",
                  "Rooted cannot start: the web engine's sandbox does not run for the root user. Start the web app "
                  "as your own user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without the sandbox.");
}

// A relative HOME would put the web app's cookies and storage below whatever folder it was
// started in: it says why on standard error and in an alert, and exits with status 1.
TEST_F(WebAppEndToEndTest, ARelativeHomeIsRefused) {
    site_.page("/", "<title>Home</title>");
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    std::string output;
    ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/")), "--name", "Homeless"}, &output), 0)
        << output;
    QProcessEnvironment env = environment();
    env.insert("HOME", "relative/home");
    QProcess host;
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(QString::fromStdString(userHome_));
    host.start(QString::fromStdString(execOfEntry("app.quillbay.web.homeless")), {});
    expectRefused(host, "app.quillbay.web.homeless", "Homeless cannot start: HOME must be an absolute path.");
    EXPECT_FALSE(std::filesystem::exists(userHome_ + "/relative"));
}

}  // namespace
}  // namespace qb::webhost::test
