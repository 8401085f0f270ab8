// A web app as the user gets it: `quillbay app add` against the local site writes the bundle,
// the bundle's program is started the way its desktop entry says, and the X tools see one
// window of the web app's own class; a second start raises it instead, two web apps keep
// their cookies apart (also bundles without a data-store key), `app remove` quits a running
// one first and ends one that does not quit (directly and through the tray app) but never a
// program of the user's that holds its lock, a host that goes on after its removal ends
// cleanly, one started as it is removed says so, a window-style switch keeps the tile the window manager gave it, a start the engine
// would refuse (and the tray app's tile of it says it ended), or a relative HOME, says why, no
// D-Bus of its own outlives a web app started without a session bus, and a long home keeps its
// socket from another user.
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "WebHostFixture.h"
#include "core/identity/SHA1.h"
#include "core/identity/StableIdentity.h"
#include "core/web/DesktopEntry.h"
#include "core/web/WebHostSocket.h"
#include "support/OtherUser.h"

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
        for (const QString& name : unset_) env.remove(name);
        for (const auto& [name, value] : set_) env.insert(name, value);
#if defined(QB_LSAN_SUPPRESSIONS)
        // The host's own suppressions lie in the source tree, which another user may not enter.
        if (runAs_ != nullptr) {
            env.insert("LSAN_OPTIONS", QString::fromStdString(runAs_->leakOptions(
                                           env.value("LSAN_OPTIONS").toStdString(), QB_LSAN_SUPPRESSIONS)));
        }
#endif
        return env;
    }

    // Starts the program in `env` (environment() when empty), as runAs_ when that is set.
    void startProgram(QProcess& process, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env = QProcessEnvironment()) const {
        process.setProcessEnvironment(env.isEmpty() ? environment() : env);
        if (runAs_ == nullptr) {
            process.start(program, arguments);
            return;
        }
        process.start("/usr/bin/setpriv", QStringList{"--reuid=" + QString::number(runAs_->uid()),
                                                      "--regid=" + QString::number(runAs_->gid()), "--clear-groups",
                                                      "--", program} +
                                              arguments);
    }

    // Runs a program to its end while the site keeps answering; its exit status.
    int run(const QString& program, const QStringList& arguments, std::string* output = nullptr) {
        QProcess process;
        startProgram(process, program, arguments);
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
    QProcess* startEntry(const std::string& bundleIdentifier, bool keepOutput = false,
                         const QProcessEnvironment& env = QProcessEnvironment()) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(keepOutput ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        startProgram(*process, QString::fromStdString(execOfEntry(bundleIdentifier)), {}, env);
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

    // The web app's host, running (its window shown), then stopped with SIGSTOP: it can answer
    // nothing, as a host that hangs.
    QProcess* startStopped(const std::string& bundleIdentifier, const std::string& title,
                           const QProcessEnvironment& env = QProcessEnvironment()) {
        QProcess* host = startEntry(bundleIdentifier, true, env);
        if (!waitForWindow(bundleIdentifier, title)) return nullptr;
        if (::kill(static_cast<pid_t>(host->processId()), SIGSTOP) != 0) return nullptr;
        return host;
    }

    // Whether the host ended by SIGKILL (a stopped process takes no other signal) within a while.
    static bool killed(QProcess& host) {
        return waitUntil([&] { return host.state() == QProcess::NotRunning; }, 20000) &&
               host.exitStatus() == QProcess::CrashExit && host.exitCode() == SIGKILL;
    }

    // A config.toml on which the tray app starts quietly: no setup window, no update check.
    void writeQuietConfig() {
        std::filesystem::create_directories(userHome_ + "/.config/quillbay");
        std::ofstream(userHome_ + "/.config/quillbay/config.toml")
            << "version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n";
    }

    // The tray app, answering the tool from then on. It runs from a folder of its own, without
    // the web host beside it: it then has no host program to compare the bundles' with, whose
    // digest (of the test build's 190 MB) would keep its main thread for seconds at some moment
    // after it first answers.
    void startTrayApp() {
        const std::string menu = home() + "/menu/Quillbay.app/Contents/MacOS/QuillbayMenu";
        std::filesystem::create_directories(std::filesystem::path(menu).parent_path());
        std::filesystem::copy_file(QB_MENU_PROGRAM, menu);
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment());
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(QString::fromStdString(menu), {});
        hosts_.push_back(std::move(app));
        const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
        std::string output;
        ASSERT_TRUE(waitUntil([&] { return run(cli, {"ping"}, &output) == 0 && output == "ok\n"; }, 60000)) << output;
    }

    // A private runtime folder for the host, the tool and the app, where a long socket path goes.
    void useRuntimeFolder() {
        const std::string run = home() + "/run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        set_["XDG_RUNTIME_DIR"] = QString::fromStdString(run);
    }

    std::string macos_, userHome_;
    std::vector<std::unique_ptr<QProcess>> hosts_;
    // What environment() leaves out and sets, and the user the programs run as (this one's when
    // none).
    QStringList unset_;
    std::map<QString, QString> set_;
    const qb::test::OtherUser* runAs_ = nullptr;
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

    // The test build's host can take seconds to write what it keeps on a busy machine: the
    // tool gives it longer than its usual five.
    std::string output;
    ASSERT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"), {"--timeout", "60", "app", "remove", "Alpha", "--yes"},
                  &output),
              0)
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

// Regression: a web app started as it was being removed said "This web app has no address", as
// its Info.plist, or its whole bundle, was gone by the time it read it. It says it was removed,
// whatever of its bundle went first: all of it with its record (`app remove`), the program file
// it runs (the start then runs a deleted file, as /proc/<pid>/exe shows), or the Info.plist.
TEST_F(WebAppEndToEndTest, AWebAppStartedAsItIsRemovedSaysItWasRemoved) {
    site_.page("/a", "<title>Alpha Inbox</title>");
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    const std::string bundle = userHome_ + "/.local/share/quillbay/apps/Alpha.app";
    enum class Gone { everything, program, plist };
    struct Case {
        Gone gone;
        const char* windowClass;  // the web app's own while its Info.plist names it
    };
    for (const Case& c : {Case{Gone::everything, "QuillbayWebHost"}, Case{Gone::program, "app.quillbay.web.alpha"},
                          Case{Gone::plist, "QuillbayWebHost"}}) {
        SCOPED_TRACE(static_cast<int>(c.gone));
        std::string output;
        ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/a")), "--name", "Alpha"}, &output), 0)
            << output;
        // The program as the desktop started it, kept open across the removal.
        const std::string program = execOfEntry("app.quillbay.web.alpha");
        const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << program;
        switch (c.gone) {
            case Gone::everything:
                ASSERT_EQ(run(cli, {"app", "remove", "Alpha", "--yes"}, &output), 0) << output;
                break;
            case Gone::program:
                ASSERT_TRUE(std::filesystem::remove(program));
                break;
            case Gone::plist:
                ASSERT_TRUE(std::filesystem::remove(bundle + "/Contents/Info.plist"));
                break;
        }
        QProcess host;
        host.setProcessEnvironment(environment());
        host.setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
        host.start(QString("/proc/self/fd/%1").arg(fd));
        ::close(fd);

        ASSERT_TRUE(waitForWindow(c.windowClass, "Alpha"));
        expectRefused(host, c.windowClass, "Alpha cannot start: it was removed from Quillbay.");
        if (c.gone != Gone::everything) {
            ASSERT_EQ(run(cli, {"--timeout", "60", "app", "remove", "Alpha", "--yes"}, &output), 0) << output;
        }
        EXPECT_FALSE(std::filesystem::exists(bundle));
    }
}

// Regression: a web app that did not quit (here stopped with SIGSTOP) kept the tool 10 s and
// was then left running on its deleted bundle while the tool said "Removed". The answer now
// comes within the tool's time limit and says the web app was ended; the other web app, running
// beside it, is untouched.
TEST_F(WebAppEndToEndTest, RemovingAWebAppThatDoesNotQuitEndsItAndSaysSo) {
    useRuntimeFolder();
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    QProcess* beta = startEntry("app.quillbay.web.beta");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.beta", "Beta Board"));
    QProcess* alpha = startStopped("app.quillbay.web.alpha", "Alpha Inbox");
    ASSERT_NE(alpha, nullptr);

    std::string output;
    EXPECT_EQ(run(QString::fromStdString(macos_ + "/quillbay-cli"), {"app", "remove", "Alpha", "--yes"}, &output), 0);
    EXPECT_EQ(output, "Removed Alpha. It did not quit in time and was ended.\n");
    EXPECT_TRUE(killed(*alpha));
    EXPECT_FALSE(std::filesystem::exists(userHome_ + "/.local/share/quillbay/apps/Alpha.app"));
    EXPECT_EQ(beta->state(), QProcess::Running);
    EXPECT_EQ(windowsOfClass("app.quillbay.web.beta"), std::vector<std::string>{"Beta Board"});
}

// Regression: through the running tray app the tool gave up after its 5 s ("Quillbay did not
// answer in time.", exit status 3) while the app went on to remove the web app. The app now
// answers in time, with what happened, and goes on answering.
TEST_F(WebAppEndToEndTest, RemovingAWebAppThatDoesNotQuitThroughTheAppAnswersInTime) {
    useRuntimeFolder();
    writeQuietConfig();
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    ASSERT_NO_FATAL_FAILURE(startTrayApp());
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    std::string output;
    QProcess* alpha = startStopped("app.quillbay.web.alpha", "Alpha Inbox");
    ASSERT_NE(alpha, nullptr);

    EXPECT_EQ(run(cli, {"app", "remove", "Alpha", "--yes"}, &output), 0) << output;
    EXPECT_EQ(output, "Removed Alpha. It did not quit in time and was ended.\n");
    EXPECT_TRUE(killed(*alpha));
    EXPECT_FALSE(std::filesystem::exists(userHome_ + "/.local/share/quillbay/apps/Alpha.app"));
    EXPECT_EQ(run(cli, {"app", "list"}, &output), 0);
    EXPECT_EQ(output, "Beta\t" + site_.home("/b") + "\n");
}

// Regression: a program of the user's holding a web app's lock while the web app did not run
// (flock(1), whose sleep holds it too) got SIGTERM from `app remove`, which said the web app "did
// not quit in time and was ended", directly and through the tray app. Only the web app's own host
// is ever signalled: the holder runs on, and the answer names the file it holds.
TEST_F(WebAppEndToEndTest, RemovingAWebAppWhoseLockAnotherProgramHoldsLeavesThatProgramRunning) {
    useRuntimeFolder();
    writeQuietConfig();
    const std::string lock = userHome_ + "/.local/share/quillbay/web-data/" +
                             StableIdentity::dataStoreIdentifier("app.quillbay.web.alpha").text() + "/host.lock";
    std::filesystem::create_directories(std::filesystem::path(lock).parent_path());
    // In a session of its own, so that flock and its sleep end together with the test.
    QProcess holder;
    holder.start("/usr/bin/setsid", {"/usr/bin/flock", QString::fromStdString(lock), "/bin/sleep", "300"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    struct Ended {
        QProcess& holder;
        ~Ended() {
            if (holder.processId() > 0) ::kill(-static_cast<pid_t>(holder.processId()), SIGKILL);
            holder.waitForFinished(10000);
        }
    } ended{holder};
    const auto held = [&] {
        const int probe = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        const bool taken = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        if (probe >= 0) ::close(probe);
        return taken;
    };
    ASSERT_TRUE(waitUntil(held, 10000));

    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    for (const bool throughApp : {false, true}) {
        SCOPED_TRACE(throughApp ? "through the app" : "directly");
        if (throughApp) {
            ASSERT_NO_FATAL_FAILURE(startTrayApp());
        }
        std::string output;
        ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/a")), "--name", "Alpha"}, &output), 0)
            << output;
        EXPECT_EQ(run(cli, {"app", "remove", "Alpha", "--yes"}, &output), 0);
        EXPECT_EQ(output, "Removed Alpha. Another program holds " + lock + " and was left running.\n");
        EXPECT_EQ(holder.state(), QProcess::Running);
        EXPECT_TRUE(held());
        EXPECT_FALSE(std::filesystem::exists(userHome_ + "/.local/share/quillbay/apps/Alpha.app"));
    }
}

// Regression: a host that went on after `app remove` had given up on it (it was stopped) found
// the quit request and the change of config.toml waiting together, and crashed: reading the
// change runs the events, the quit closed the window there and deleted the file watch that was
// delivering the change. It now ends cleanly, whatever of its bundle is gone. Freed memory is
// filled in the host, so a use after free inside the toolkit's own code crashes here as it does
// in a release build.
TEST_F(WebAppEndToEndTest, AWebAppThatGoesOnAfterItsRemovalEndsCleanly) {
    useRuntimeFolder();
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    QProcessEnvironment env = environment();
    const QString sanitizer = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (sanitizer.isEmpty() ? "" : sanitizer + ":") + "max_free_fill_size=1048576");
    QProcess* alpha = startStopped("app.quillbay.web.alpha", "Alpha Inbox", env);
    ASSERT_NE(alpha, nullptr);

    // What an earlier version's removal did to it: the quit request on its socket, then the
    // bundle and the record gone.
    const std::string store = userHome_ + "/.local/share/quillbay/web-data/" +
                              StableIdentity::dataStoreIdentifier("app.quillbay.web.alpha").text();
    const auto socketPath = WebHostSocket::path(store, home() + "/run/quillbay");
    ASSERT_TRUE(socketPath);
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(*socketPath));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(QByteArray::fromStdString(std::string(WebHostSocket::quitRequest)));
    ASSERT_TRUE(client.waitForBytesWritten(5000));
    client.abort();
    std::filesystem::remove_all(userHome_ + "/.local/share/quillbay/apps/Alpha.app");
    const std::string config = userHome_ + "/.config/quillbay/config.toml";
    std::ofstream(config + ".new") << "version = 1\n";
    std::filesystem::rename(config + ".new", config);

    ASSERT_EQ(::kill(static_cast<pid_t>(alpha->processId()), SIGCONT), 0);
    ASSERT_TRUE(waitUntil([&] { return alpha->state() == QProcess::NotRunning; }, 60000));
    const std::string printed = alpha->readAll().toStdString();
    EXPECT_EQ(alpha->exitStatus(), QProcess::NormalExit) << printed;
    EXPECT_EQ(alpha->exitCode(), 0) << printed;
    EXPECT_EQ(printed.find("Sanitizer"), std::string::npos) << printed;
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

// Regression: tiled through the tray app, the web app that refused to start as root (its alert,
// then status 1) was reported as "showed no window within" the wait. The command now says the
// program ended, with its status, once the alert is answered.
TEST_F(WebAppEndToEndTest, AWebAppThatRefusesToStartIsToldAsEndedThroughTheApp) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets this";
    useRuntimeFolder();
    unset_ = {"QTWEBENGINE_DISABLE_SANDBOX"};
    std::filesystem::create_directories(userHome_ + "/.config/quillbay");
    std::ofstream(userHome_ + "/.config/quillbay/config.toml")
        << "version = 1\n\n[general]\nanimate_tiles = false\ncheck_for_updates = false\nonboarding_complete = true\n";
    site_.page("/", "<title>Home</title>");
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    std::string output;
    ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/")), "--name", "Rooted"}, &output), 0) << output;
    ASSERT_NO_FATAL_FAILURE(startTrayApp());

    QProcess tile;
    tile.setProcessChannelMode(QProcess::MergedChannels);
    startProgram(tile, cli, {"--timeout", "120", "tile", "Rooted", "right-half"});
    // The alert is answered as the user answers it; the host then ends.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (xdotool({"search", "--onlyvisible", "--classname", "^app.quillbay.web.rooted$", "windowactivate",
                         "--sync"}) == 0) {
                (void)xdotool({"key", "Return"});
            }
            return tile.waitForFinished(500) || tile.state() == QProcess::NotRunning;
        },
        100000));
    EXPECT_EQ(tile.exitCode(), 8);
    EXPECT_EQ(tile.readAll().toStdString(), "Quillbay started Rooted, but it ended (status 1) before it showed a window.\n");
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

// The pids of processes whose environment holds `entry`.
std::vector<int> processesWith(const std::string& entry) {
    std::vector<int> pids;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(process.path() / "environ", std::ios::binary);
        const std::string environment = std::string(1, '\0') + std::string(std::istreambuf_iterator<char>(in), {});
        if (environment.find(std::string(1, '\0') + entry + std::string(1, '\0')) != std::string::npos) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

// Regression: started without a session bus, the web app's D-Bus started dbus-launch and a
// dbus-daemon for the display, which outlived it.
TEST_F(WebAppEndToEndTest, WithoutASessionBusNoDBusProcessOutlivesTheWebApp) {
    ASSERT_TRUE(x11test::X11TestServer::installed("dbus-launch")) << "dbus-launch (dbus-x11) is not installed";
    unset_ = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    ASSERT_NO_FATAL_FAILURE(addAlphaAndBeta());
    QProcess* alpha = startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.alpha", "Alpha Inbox"));
    ASSERT_TRUE(waitUntil([&] { return !site_.requestsTo("/report?alpha").empty(); }));
    // Its window closed, as the user closes it.
    ASSERT_EQ(xdotool({"search", "--onlyvisible", "--classname", "^app.quillbay.web.alpha$", "windowactivate", "--sync"}),
              0);
    ASSERT_EQ(xdotool({"key", "ctrl+w"}), 0);
    ASSERT_TRUE(waitUntil([&] { return alpha->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(alpha->exitCode(), 0);
    const std::vector<int> left = processesWith("HOME=" + userHome_);
    std::vector<std::string> names;
    for (const int pid : left) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>{});
    // Started by this test's web app: ended, so that they do not outlive the test either.
    for (const int pid : left) ::kill(pid, SIGKILL);
}

// A socket another user could be listening on already, as anyone may in a shared folder. The
// requests that reach it, read on demand.
class SocketInTheWay {
public:
    explicit SocketInTheWay(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::chmod(path.c_str(), 0777) == 0 && ::listen(fd_, 8) == 0;
    }
    ~SocketInTheWay() { ::close(fd_); }
    bool bound() const { return bound_; }
    // What the connections made so far sent.
    std::string heard() {
        std::string text;
        while (true) {
            const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) break;
            char buffer[256];
            // The request is written before the peer waits for the end: a blocking read finds it.
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
            ::close(peer);
        }
        return text;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// Regression: with no runtime folder and a long home, a web app's socket went to the shared
// temporary folder, where another user could take its name first: the user's second start
// "raised" that user's program, and `app remove` never reached the running web app. Here the
// web app is a second local user's, and this test takes the names in the shared folder first.
TEST_F(WebAppEndToEndTest, ALongHomeWithoutARuntimeFolderKeepsTheSocketInTheUsersOwnFolder) {
    std::string why;
    const qb::test::OtherUser* user = qb::test::OtherUser::get(why);
    if (user == nullptr) GTEST_SKIP() << why;
    // A home of 60 characters: the data folder's socket path is too long for an address.
    userHome_ = home() + "/home-";
    userHome_ += std::string(60 - userHome_.size(), 'u');
    std::filesystem::create_directories(userHome_);
    user->own(userHome_, 0700);
    const std::string shared = home() + "/shared-tmp";
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    runAs_ = user;
    unset_ = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
    set_ = {{"TMPDIR", QString::fromStdString(shared)}};

    // Taken first: Qt's runtime folder of that user in the shared folder, so that Qt has none,
    // and the name that was used then.
    std::filesystem::create_directory(shared + "/runtime-" + user->name());
    const std::string dataFolder = userHome_ + "/.local/share/quillbay/web-data/" +
                                   StableIdentity::dataStoreIdentifier("app.quillbay.web.alpha").text();
    SHA1::Context digest;
    digest.update(dataFolder);
    SocketInTheWay theirs(shared + "/quillbay-webhost-" + SHA1::hex(digest.finish()).substr(0, 20) + ".sock");
    ASSERT_TRUE(theirs.bound());

    site_.page("/a", "<title>Alpha Inbox</title>");
    const QString cli = QString::fromStdString(macos_ + "/quillbay-cli");
    std::string output;
    ASSERT_EQ(run(cli, {"app", "add", QString::fromStdString(site_.home("/a")), "--name", "Alpha"}, &output), 0) << output;
    QProcess* alpha = startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitForWindow("app.quillbay.web.alpha", "Alpha Inbox"));

    // The socket is in the user's own folder, which nobody else may enter.
    const std::string own = userHome_ + "/.local/share/quillbay";
    struct stat folder {};
    ASSERT_EQ(::stat(own.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(folder.st_uid, user->uid());
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(own)) sockets += entry.is_socket() ? 1 : 0;
    EXPECT_EQ(sockets, 1);

    // A second start reaches the running web app, and nothing reaches the other user.
    QProcess* second = startEntry("app.quillbay.web.alpha");
    ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(theirs.heard(), "");

    // `app remove` reaches it too: it quits before its bundle goes. The tool ends once it has
    // quit, and gives the test build's host, slow to end on a busy machine, more than its usual
    // five seconds.
    ASSERT_EQ(run(cli, {"--timeout", "60", "app", "remove", "Alpha", "--yes"}, &output), 0) << output;
    EXPECT_EQ(output, "Removed Alpha.\n");
    EXPECT_TRUE(waitUntil([&] { return alpha->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(alpha->exitCode(), 0);
    EXPECT_EQ(theirs.heard(), "");

    // Nothing of the user's went into the shared folder.
    std::vector<std::string> inShared;
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        if (entry.symlink_status().type() == std::filesystem::file_type::directory &&
            entry.path().filename() == "runtime-" + user->name()) {
            continue;
        }
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && info.st_uid == user->uid()) {
            inShared.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(inShared, std::vector<std::string>{});
}

}  // namespace
}  // namespace qb::webhost::test
