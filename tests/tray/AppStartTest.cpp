// The start of the built QuillbayMenu: where its files go and who else is there. Folders of its
// own are never another user's (a place another user had a hand in is passed over, and the app
// runs); the folder of the control socket, the single-instance lock and the second-start socket
// is private whoever makes it; a second start opens the running app's Settings, also when both
// start at once and whatever form of $DISPLAY names its X server; the app of another home on the
// same server tells the chords the first one holds as that Quillbay's; a lock that cannot be made, or is not ours, is an error the user is told of,
// never the silent exit of a second start; a control socket the app of another display serves
// is told of; no D-Bus process outlives the app; and the temporary files of writers killed
// mid-write go at the next start. The cases of another user's folders and
// files run with a second user made for the test (as root, as CI runs).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "SessionBus.h"
#include "TrayAppFixture.h"
#include "core/paths/QuillbayPaths.h"
#include "support/OtherUser.h"
#include "tray/SingleInstance.h"

namespace qb::tray::test {
namespace {

std::optional<std::string> valueIn(const std::vector<std::string>& environment, std::string_view name) {
    const std::string prefix = std::string(name) + "=";
    for (const std::string& entry : environment) {
        if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    }
    return std::nullopt;
}

std::vector<std::string> without(std::vector<std::string> environment, std::string_view name) {
    const std::string prefix = std::string(name) + "=";
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(prefix); });
    return environment;
}

std::vector<std::string> with(std::vector<std::string> environment, const std::string& entry) {
    environment = without(std::move(environment), entry.substr(0, entry.find('=')));
    environment.push_back(entry);
    return environment;
}

// The folders of a program started with `environment`, derived as it derives them.
UserFolders foldersOf(const std::vector<std::string>& environment) {
    return UserFolders::fromEnvironment(valueIn(environment, "HOME").value_or(""), [&](std::string_view name) {
        return valueIn(environment, name);
    });
}

// The control socket's folder of a program started with `environment`.
std::string socketFolder(const std::vector<std::string>& environment) {
    return fs::path(QuillbayPaths::resolvedSocketFile(foldersOf(environment), QuillbayPaths::socketPathLimit))
        .parent_path()
        .string();
}

// The lock file and second-start socket of an app started with `environment`.
SingleInstance namesOf(const std::vector<std::string>& environment) {
    return SingleInstance(socketFolder(environment), valueIn(environment, "DISPLAY").value_or(""),
                          valueIn(environment, "HOME").value_or(""));
}

std::string lockSentence(const std::string& lockPath, const std::string& reason) {
    return "Quillbay could not start: it could not create its lock file " + lockPath + " (" + reason + ").\n";
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A home of its own beside the fixture's, as the fixture makes one.
fs::path makeHome() {
    char pattern[] = "/tmp/qb-tray-home-XXXXXX";
    if (!::mkdtemp(pattern)) return {};
    const fs::path home = pattern;
    fs::create_directories(home / ".config/quillbay");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    writeFile(home / ".config/quillbay/config.toml", baseConfig);
    return home;
}

// A folder under /tmp that other users can reach, removed with everything in it.
struct SharedRoot {
    SharedRoot() {
        char pattern[] = "/tmp/qb-shared-XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
        ::chmod(path.c_str(), 0755);
    }
    ~SharedRoot() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

class AppStartTest : public TrayAppFixture {
protected:
    // The pids of the apps whose Settings window shows.
    std::vector<int> settingsShownBy() {
        std::vector<int> pids;
        const auto found = tool("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Settings$"});
        std::istringstream windows(found.stdout);
        for (std::string window; std::getline(windows, window);) {
            const auto pid = tool("/usr/bin/xdotool", {"getwindowpid", window});
            if (pid.exitCode == 0) pids.push_back(std::stoi(pid.stdout));
        }
        return pids;
    }

    std::unique_ptr<AppProcess> start(const std::vector<std::string>& environment, const std::string& log) {
        return std::make_unique<AppProcess>(QB_MENU_PROGRAM, environment, log);
    }
    bool answers(const std::vector<std::string>& environment) {
        qb::test::ToolOptions options;
        options.environment = environment;
        return qb::test::runTool(QB_CLI_PROGRAM, {"ping"}, options).stdout == "ok\n";
    }
};

TEST_F(AppStartTest, TheSocketsFolderIsPrivateWhoeverMakesItFirstEvenUnderUmaskZero) {
    const std::string folder = socketFolder(environment());
    ASSERT_EQ(folder, (home_ / "run/quillbay").string());
    const SingleInstance names = namesOf(environment());
    // Made by the app itself (its lock comes first), and left wider by an older version.
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "made 0755 before" : "made by the app");
        fs::remove_all(folder);
        if (madeBefore) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms(0755));
        }
        const mode_t previous = ::umask(0);
        AppProcess& app = startApp();
        ::umask(previous);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(names.lockPath()), 0600u);
        // The second-start socket lies beside the lock, and goes with the app.
        EXPECT_TRUE(fs::is_socket(names.socketPath())) << names.socketPath();
        EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
        EXPECT_FALSE(fs::exists(names.socketPath()));
        apps_.clear();
    }
}

TEST_F(AppStartTest, ALockThatCannotBeMadeIsSaidOnStandardErrorAndInAnAlert) {
    // A file where the folder should be: no lock can be made there, even by root.
    const std::string folder = socketFolder(environment());
    fs::create_directories(fs::path(folder).parent_path());
    writeFile(folder, "in the way");
    AppProcess& app = startApp(false);
    std::string alert;
    ASSERT_TRUE(poll([&] { return !(alert = windowTitled("Quillbay")).empty() || !app.running(); }, 30000))
        << appLog();
    ASSERT_FALSE(alert.empty()) << "no alert; the log:\n" << appLog();
    EXPECT_TRUE(app.running());  // until the user has read it
    // The alert can be listed a moment before it takes keys: Return is pressed until the app ends.
    std::optional<int> status;
    ASSERT_TRUE(poll(
        [&] {
            (void)tool("/usr/bin/xdotool", {"key", "--window", alert, "Return"});
            return (status = app.waitForExit(500)).has_value();
        },
        30000));
    EXPECT_EQ(status, std::optional<int>(1));
    EXPECT_EQ(appLog(), lockSentence(namesOf(environment()).lockPath(), "not a directory"));
    EXPECT_EQ(readFile(folder), "in the way");
}

// The request goes through the private folder of each home and display: starting again opens
// the Settings of that home's app, and ending one app leaves the other's socket alone.
TEST_F(AppStartTest, ASecondStartOpensTheSettingsOfItsOwnHomesApp) {
    const fs::path otherHome = makeHome();
    ASSERT_FALSE(otherHome.empty());
    const char* path = std::getenv("PATH");
    std::vector<std::string> other = AppProcess::environmentIn(otherHome.string(), path ? path : "/usr/bin:/bin");
    other.push_back(server().displayEnvironment());

    AppProcess& first = startApp();
    const auto second = start(other, (otherHome / "app.log").string());
    ASSERT_TRUE(poll([&] { return !second->running() || answers(other); }, 30000)) << readFile(otherHome / "app.log");
    ASSERT_TRUE(second->running()) << readFile(otherHome / "app.log");
    // Nothing of ours in the shared temporary folder, where an earlier version listened.
    EXPECT_FALSE(fs::exists("/tmp/quillbay-menu-" + std::to_string(::getuid()) + "-_" + server().display().substr(1)));

    AppProcess& again = startApp(false);
    EXPECT_EQ(again.waitForExit(30000), std::optional<int>(0)) << appLog();
    EXPECT_TRUE(poll([&] { return settingsShownBy() == std::vector<int>{first.pid()}; }, 20000));

    EXPECT_EQ(terminate(first), std::optional<int>(0)) << appLog();
    EXPECT_TRUE(fs::is_socket(namesOf(other).socketPath()));
    const auto otherAgain = start(other, (otherHome / "app.log").string());
    EXPECT_EQ(otherAgain->waitForExit(30000), std::optional<int>(0)) << readFile(otherHome / "app.log");
    EXPECT_TRUE(poll([&] { return settingsShownBy() == std::vector<int>{second->pid()}; }, 20000));
    EXPECT_EQ(terminate(*second), std::optional<int>(0));
    EXPECT_EQ(sanitizerReports(), "");
    std::error_code ignored;
    fs::remove_all(otherHome, ignored);
}

// Started at the same moment, one runs and the other's request to open Settings reaches it,
// however their starts interleave.
TEST_F(AppStartTest, TwoStartsAtOnceRunOneAppWhichOpensItsSettings) {
    constexpr int trials = 20;
    int opened = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<std::unique_ptr<AppProcess>> both;
        both.push_back(start(environment(), (home_ / "app.log").string()));
        both.push_back(start(environment(), (home_ / "app.log").string()));
        int ended = -1;
        ASSERT_TRUE(poll(
            [&] {
                for (int i = 0; i < 2; ++i) {
                    if (!both[i]->running()) ended = i;
                }
                return ended >= 0;
            },
            60000))
            << appLog();
        AppProcess& running = *both[1 - ended];
        EXPECT_EQ(both[ended]->waitForExit(0), std::optional<int>(0)) << appLog();
        ASSERT_TRUE(running.running()) << appLog();
        if (poll([&] { return settingsShownBy() == std::vector<int>{running.pid()}; }, 30000)) ++opened;
        EXPECT_EQ(terminate(running), std::optional<int>(0)) << appLog();
        ASSERT_TRUE(poll([&] { return settingsShownBy().empty(); }));
    }
    EXPECT_EQ(opened, trials);
    EXPECT_EQ(sanitizerReports(), "");
}

// Regression: the instance was keyed by the text of $DISPLAY, so the desktop menu's ":N.0"
// beside a terminal's ":N" ran two apps on one X server, the second telling of every chord as
// taken by the desktop. Whichever form starts first, a start in another form opens the running
// app's Settings and goes without a word.
TEST_F(AppStartTest, OneAppPerXServerHoweverTheDisplayIsWritten) {
    const std::string n = server().display().substr(1);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":" + n, ":" + n + ".0"}, {":" + n + ".0", ":" + n}, {":" + n, "unix:" + n}, {"unix:" + n + ".0", ":" + n}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(first + " then " + second);
        const std::vector<std::string> firstEnvironment = with(environment(), "DISPLAY=" + first);
        auto running = start(firstEnvironment, (home_ / "app.log").string());
        ASSERT_TRUE(poll([&] { return !running->running() || answers(firstEnvironment); }, 30000)) << appLog();
        ASSERT_TRUE(running->running()) << appLog();

        const std::string log = (home_ / "second.log").string();
        fs::remove(log);
        auto again = start(with(environment(), "DISPLAY=" + second), log);
        EXPECT_EQ(again->waitForExit(30000), std::optional<int>(0)) << readFile(log);
        EXPECT_EQ(readFile(log), "");
        EXPECT_TRUE(poll([&] { return settingsShownBy() == std::vector<int>{running->pid()}; }, 20000));

        EXPECT_EQ(terminate(*running), std::optional<int>(0)) << appLog();
        ASSERT_TRUE(poll([&] { return settingsShownBy().empty(); }));
    }
    EXPECT_EQ(sanitizerReports(), "");
}

// The app of another home on the same X server runs beside the first, but cannot have the
// chords the first grabbed: its notice and its doctor say that another Quillbay has them, never
// that the desktop does.
TEST_F(AppStartTest, ChordsTheAppOfAnotherHomeHoldsAreSaidToBeQuillbaysNotTheDesktops) {
    const fs::path otherHome = makeHome();
    ASSERT_FALSE(otherHome.empty());
    const x11test::SessionBus bus(otherHome.string(), {});
    x11test::ChildProcess notices({QB_FAKE_NOTIFICATIONS}, {bus.environmentEntry()}, true);
    ASSERT_EQ(notices.readLine(10000), std::optional<std::string>("ready"));
    const char* path = std::getenv("PATH");
    std::vector<std::string> other = AppProcess::environmentIn(otherHome.string(), path ? path : "/usr/bin:/bin");
    other.push_back(server().displayEnvironment());
    other = with(other, bus.environmentEntry());

    AppProcess& first = startApp();
    const std::string log = (otherHome / "app.log").string();
    auto second = start(other, log);
    ASSERT_TRUE(poll([&] { return !second->running() || answers(other); }, 30000)) << readFile(log);
    const std::string lead = "Chords another Quillbay uses\tAnother Quillbay on this display already uses "
                             "Ctrl+Alt+Super+Space, Ctrl+Alt+Super+A, ";
    const std::string end = " and Ctrl+Alt+Super+Esc, so this one cannot use them: quit that one, or pick other "
                            "chords in Settings › Hotkeys.";
    const std::string told = notices.readLine(30000).value_or("");
    EXPECT_TRUE(told.starts_with(lead) && told.ends_with(end)) << told;
    qb::test::ToolOptions options;
    options.environment = other;
    const auto doctorRun = qb::test::runTool(QB_CLI_PROGRAM, {"doctor"}, options);
    const std::string doctor = doctorRun.stdout + doctorRun.stderr;
    EXPECT_NE(doctor.find("Another Quillbay on this display already uses Ctrl+Alt+Super+Space, "), std::string::npos)
        << doctor;
    const std::string help = qb::test::runTool(QB_CLI_PROGRAM, {"help"}, options).stdout;
    EXPECT_TRUE(help.ends_with("\n(held): another Quillbay on this display already uses the chord, so it does nothing "
                               "here; quit that one, or pick another in Settings › Hotkeys.\n"))
        << help;
    for (const std::string& text : {told, doctor, help, readFile(log)}) {
        EXPECT_EQ(text.find("Your desktop"), std::string::npos) << text;
        EXPECT_EQ(text.find("your desktop"), std::string::npos) << text;
    }

    EXPECT_EQ(terminate(*second), std::optional<int>(0)) << readFile(log);
    EXPECT_EQ(terminate(first), std::optional<int>(0)) << appLog();
    std::error_code ignored;
    fs::remove_all(otherHome, ignored);
}

TEST_F(AppStartTest, ALockFileOfAnotherUserIsAnErrorNotAnotherInstance) {
    std::string why;
    const qb::test::OtherUser* other = qb::test::OtherUser::get(why);
    if (!other) GTEST_SKIP() << why;
    // Left in our folder by a program that ran as someone else: whoever can lock it would hold
    // every later start.
    const SingleInstance names = namesOf(environment());
    fs::create_directories(socketFolder(environment()));
    writeFile(names.lockPath(), "");
    other->own(names.lockPath(), 0644);
    extraEnvironment_ = {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=default.warning=false"};
    AppProcess& app = startApp(false);
    EXPECT_EQ(app.waitForExit(30000), std::optional<int>(1));
    EXPECT_EQ(appLog(), "Quillbay could not start: its lock file " + names.lockPath() + " belongs to another user.\n");
}

// Another user made quillbay/ first in a place others may write to, and holds the lock the
// app would take there: the app keeps its files in the home's default place instead, and runs.
TEST_F(AppStartTest, FoldersAnotherUserMadeFirstAreNeverUsedAndTheirLockStopsNothing) {
    std::string why;
    const qb::test::OtherUser* other = qb::test::OtherUser::get(why);
    if (!other) GTEST_SKIP() << why;
    const SharedRoot shared;
    const std::string open = (shared.path / "open").string();
    const std::string socket = (home_ / ".local/share/quillbay/quillbay.sock").string();
    struct Case {
        std::string name;
        mode_t mode;
        std::vector<std::string> environment;
        std::string passedOver;
    };
    const std::vector<Case> cases = {
        {"a data folder open to all, no runtime folder", 01777,
         with(without(environment(), "XDG_RUNTIME_DIR"), "XDG_DATA_HOME=" + open),
         "Quillbay does not use " + open + "/quillbay: it belongs to another user; it uses " + home_.string() +
             "/.local/share/quillbay instead."},
        {"a runtime folder of ours open to all", 0777, with(environment(), "XDG_RUNTIME_DIR=" + open),
         "Quillbay does not use " + open + "/quillbay: it lies in " + open +
             ", which other users may write to; its control socket is " + socket + " instead."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(open);
        fs::remove_all(home_ / ".local/share/quillbay");
        fs::create_directory(open);
        ::chmod(open.c_str(), test.mode);
        const std::string theirs = open + "/quillbay";
        fs::create_directory(theirs);
        other->own(theirs, 0777);
        const std::string theirLock = SingleInstance(theirs, server().display(), home_.string()).lockPath();
        const qb::test::OtherUser::HeldLock held(*other, theirLock);
        ASSERT_TRUE(held.held());

        fs::remove(home_ / "app.log");
        auto app = start(test.environment, (home_ / "app.log").string());
        EXPECT_TRUE(poll([&] { return !app->running() || answers(test.environment); }, 30000)) << appLog();
        EXPECT_TRUE(app->running()) << appLog();
        EXPECT_TRUE(fs::is_socket(socket));
        EXPECT_NE(appLog().find(test.passedOver + "\n"), std::string::npos) << appLog();
        // Nothing of ours went into their folder.
        std::vector<std::string> inTheirs;
        for (const auto& entry : fs::directory_iterator(theirs)) inTheirs.push_back(entry.path().string());
        EXPECT_EQ(inTheirs, std::vector<std::string>{theirLock});
        EXPECT_EQ(terminate(*app), std::optional<int>(0)) << appLog();
    }
}

TEST_F(AppStartTest, ARelativeHomeIsRefused) {
    const std::string relative = "qb-relative-home-" + std::to_string(::getpid());
    extraEnvironment_ = {"HOME=" + relative, "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                         "QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=default.warning=false"};
    AppProcess& app = startApp(false);
    EXPECT_EQ(app.waitForExit(30000), std::optional<int>(1));
    EXPECT_EQ(appLog(), "HOME must be an absolute path.\n");
    EXPECT_FALSE(fs::exists(relative));
}

// A second X server beside the shared one, without a window manager.
class SecondDisplay {
public:
    SecondDisplay() {
        for (int n = 200; n < 260 && display_.empty(); ++n) {
            const std::string lockPath = "/tmp/qb-x11-test-" + std::to_string(n) + ".lock";
            const int fd = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            const std::string number = std::to_string(n);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || fs::exists("/tmp/.X11-unix/X" + number) ||
                fs::exists("/tmp/.X" + number + "-lock")) {
                ::close(fd);
                continue;
            }
            auto xvfb = std::make_unique<x11test::ChildProcess>(
                std::vector<std::string>{"Xvfb", ":" + number, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                std::vector<std::string>{});
            bool up = false;
            for (int attempt = 0; attempt < 1500 && !up && !xvfb->exited(); ++attempt) {
                xcb_connection_t* c = xcb_connect((":" + number).c_str(), nullptr);
                up = !xcb_connection_has_error(c);
                xcb_disconnect(c);
                if (!up) ::poll(nullptr, 0, 10);
            }
            if (!up) {
                ::close(fd);
                continue;
            }
            xvfb_ = std::move(xvfb);
            lockFd_ = fd;
            display_ = ":" + number;
        }
    }
    ~SecondDisplay() {
        xvfb_.reset();
        if (lockFd_ >= 0) ::close(lockFd_);
    }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<x11test::ChildProcess> xvfb_;
    int lockFd_ = -1;
    std::string display_;
};

// Two X sessions of one home: the second app runs, without the control socket the first one
// serves, and says so on standard error and in a notice; the tool still reaches the first.
TEST_F(AppStartTest, TheAppOfASecondDisplayOnOneHomeSaysItRunsWithoutTheControlSocket) {
    const SecondDisplay second;
    ASSERT_FALSE(second.display().empty()) << "no second X server";
    const x11test::SessionBus bus(home_.string(), {});
    x11test::ChildProcess notices({QB_FAKE_NOTIFICATIONS}, {bus.environmentEntry()}, true);
    ASSERT_EQ(notices.readLine(10000), std::optional<std::string>("ready"));

    AppProcess& first = startApp();
    const std::vector<std::string> there =
        with(with(environment(), "DISPLAY=" + second.display()), bus.environmentEntry());
    const std::string log = (home_ / "second.log").string();
    auto other = start(there, log);
    const std::string socket = (home_ / "run/quillbay/quillbay.sock").string();
    const std::string why = "Another Quillbay is already listening on " + socket + ".";
    EXPECT_EQ(notices.readLine(30000),
              std::optional<std::string>("Quillbay runs without its control socket\t" + why));
    EXPECT_NE(readFile(log).find("quillbay[Socket] Quillbay runs without its control socket. " + why + "\n"),
              std::string::npos)
        << readFile(log);
    EXPECT_TRUE(other->running());
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    EXPECT_EQ(terminate(*other), std::optional<int>(0)) << readFile(log);
    // The first app's socket is untouched by the second's start and end.
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    EXPECT_EQ(terminate(first), std::optional<int>(0)) << appLog();
}

// The pids of processes whose environment holds `entry`.
std::vector<int> processesWith(const std::string& entry) {
    std::vector<int> pids;
    for (const auto& process : fs::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = std::string(1, '\0') + readFile(process.path() / "environ");
        if (environment.find(std::string(1, '\0') + entry + std::string(1, '\0')) != std::string::npos) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

// Regression: writers killed mid-write (the app among them, with kill -9) left their temporary
// files in ~/.config/quillbay until a write came at least a minute after them, so a restart
// kept them. The start takes every such file that no writer holds, however new, in the config
// and the state folder; the file of a writer still at work (it holds the file's lock) stays.
TEST_F(AppStartTest, AStartTakesTheTemporaryFilesOfWritersThatAreGone) {
    const struct {
        fs::path file;
        bool held;
    } cases[] = {
        {home_ / ".config/quillbay/.quillbay-0F8A3C1E-2B4D-4E6F-8A9B-0C1D2E3F4A5B.tmp", false},
        {home_ / ".config/quillbay/.quillbay-1E2D3C4B-5A69-4788-9A0B-C1D2E3F4A5B6.tmp", true},
        {home_ / ".local/share/quillbay/.quillbay-2E2D3C4B-5A69-4788-9A0B-C1D2E3F4A5B6.tmp", false},
    };
    std::vector<int> writers;
    for (const auto& c : cases) {
        fs::create_directories(c.file.parent_path());
        // As a writer leaves it: made only for its owner, part of the text written.
        const int fd = ::open(c.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << c.file;
        ASSERT_EQ(::write(fd, "version = 1\n[gen", 17), 17);
        if (c.held) {
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            writers.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    AppProcess& app = startApp();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.file), c.held) << c.file;
    for (const int fd : writers) ::close(fd);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(AppStartTest, WithoutASessionBusNoDBusProcessOutlivesTheApp) {
    if (!x11test::X11TestServer::installed("dbus-launch")) GTEST_SKIP() << "dbus-launch (dbus-x11) is not installed";
    // No session bus at all: the D-Bus library would start one for the display by itself.
    const std::vector<std::string> bare = without(environment(), "DBUS_SESSION_BUS_ADDRESS");
    auto app = start(bare, (home_ / "app.log").string());
    ASSERT_TRUE(poll([&] { return !app->running() || answers(bare); }, 30000)) << appLog();
    EXPECT_EQ(terminate(*app), std::optional<int>(0)) << appLog();
    const std::vector<int> left = processesWith("HOME=" + home_.string());
    EXPECT_EQ(left, std::vector<int>{});
    // Started by this test's app: ended, so that they do not outlive the test either.
    for (const int pid : left) ::kill(pid, SIGKILL);
}

// Whether every folder above `path` lets others through.
bool reachableByOthers(const fs::path& path) {
    for (fs::path folder = path.parent_path(); !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path()) {
        if ((modeOf(folder.string()) & S_IXOTH) == 0) return false;
    }
    return true;
}

// A read-only home, as a user who is not root (root writes anywhere): this process's own user,
// or the second user made for the test.
TEST(AppStartAsUserTest, AReadOnlyHomeIsAnErrorNotAnotherInstance) {
    std::string why;
    const qb::test::OtherUser* other = ::geteuid() == 0 ? qb::test::OtherUser::get(why) : nullptr;
    if (::geteuid() == 0 && !other) GTEST_SKIP() << "no user who is not root: " << why;

    const SharedRoot root;
    // The program where that user can reach it: a link beside the home when the build folder
    // is closed to others (a checkout in root's home), else a copy.
    std::string program = QB_MENU_PROGRAM;
    if (!reachableByOthers(program)) {
        program = (root.path / "QuillbayMenu").string();
        std::error_code linked;
        fs::create_hard_link(QB_MENU_PROGRAM, program, linked);
        if (linked) fs::copy_file(QB_MENU_PROGRAM, program);
    }
    const fs::path home = root.path / "home";
    fs::create_directories(home);
    if (other) other->own(home.string(), 0555);
    fs::permissions(home, fs::perms(0555));

    // No runtime folder either, so every folder of the app is in the home. Qt's own warning
    // about that is switched off: standard error is then what Quillbay says.
    const std::string h = home.string();
    const std::vector<std::string> environment{
        "HOME=" + h, "PATH=/usr/bin:/bin", "XDG_CONFIG_HOME=" + h + "/.config", "XDG_DATA_HOME=" + h + "/.local/share",
        "QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=default.warning=false",
        "DBUS_SESSION_BUS_ADDRESS=disabled:", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
    const qb::test::ToolResult result = other ? other->run(program, {}, environment) : [&] {
        qb::test::ToolOptions options;
        options.environment = environment;
        return qb::test::runTool(program, {}, options);
    }();
    EXPECT_EQ(result.exitCode, 1) << result.stderr;
    EXPECT_EQ(result.stdout, "");
    // Without a runtime folder the socket, and so the lock, go in the state folder.
    const std::string folder = socketFolder(environment);
    EXPECT_EQ(folder, h + "/.local/share/quillbay");
    EXPECT_EQ(result.stderr, lockSentence(SingleInstance(folder, "", h).lockPath(), "permission denied"));
    EXPECT_TRUE(fs::is_empty(home));
}

}  // namespace
}  // namespace qb::tray::test
