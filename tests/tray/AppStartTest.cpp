// The start of the built QuillbayMenu where its files go: the folder of the control socket and
// of the single-instance lock is private whoever makes it, and a lock that cannot be made is
// an error the user is told of (on standard error, and in an alert on a display), never the
// silent exit of a second start. The read-only home runs as a user who is not root, made with
// useradd when the tests run as root (as CI does), since root writes anywhere.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <vector>

#include "TrayAppFixture.h"
#include "core/paths/QuillbayPaths.h"

extern char** environ;

namespace qb::tray::test {
namespace {

// The control socket's folder of a program started with `environment`, derived as it derives it.
std::string socketFolder(const std::vector<std::string>& environment) {
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
        const std::string prefix = std::string(name) + "=";
        for (const std::string& entry : environment) {
            if (entry.starts_with(prefix)) return entry.substr(prefix.size());
        }
        return std::nullopt;
    };
    const UserFolders folders = UserFolders::fromEnvironment(lookup("HOME").value_or(""), lookup);
    return fs::path(QuillbayPaths::resolvedSocketFile(folders, QuillbayPaths::socketPathLimit)).parent_path().string();
}

std::string lockSentence(const std::string& folder, const std::string& display, const std::string& reason) {
    return "Quillbay could not start: it could not create its lock file " + folder + "/menu-" + display +
           ".lock (" + reason + ").\n";
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The display's name as the lock file spells it (":12" gives "_12").
std::string displayKey(const std::string& display) {
    std::string key;
    for (unsigned char c : display) key += std::isalnum(c) ? static_cast<char>(c) : '_';
    return key;
}

using AppStartTest = TrayAppFixture;

TEST_F(AppStartTest, TheSocketsFolderIsPrivateWhoeverMakesItFirstEvenUnderUmaskZero) {
    const std::string folder = socketFolder(environment());
    ASSERT_EQ(folder, (home_ / "run/quillbay").string());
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
        EXPECT_EQ(modeOf(folder + "/menu-" + displayKey(server().display()) + ".lock"), 0600u);
        EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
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
    EXPECT_EQ(appLog(), lockSentence(folder, displayKey(server().display()), "not a directory"));
    EXPECT_EQ(readFile(folder), "in the way");
}

// A user who is not root: this process's own, or one made for the tests.
struct TestUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string why;  // why there is none
};

TestUser userWhoIsNotRoot() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid(), ""};
    constexpr const char* name = "quillbay-test";
    if (!::getpwnam(name)) {
        // A second test program may add it at the same moment; getpwnam decides.
        const auto added = qb::test::runTool(
            "/usr/sbin/useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name}, {});
        if (!::getpwnam(name)) return {0, 0, "useradd could not add a user: " + added.stderr};
    }
    const passwd* user = ::getpwnam(name);
    return {user->pw_uid, user->pw_gid, ""};
}

// Runs `program` as `user` with exactly `environment` and waits for it; killed when its output
// is still open after a minute.
qb::test::ToolResult runAs(const TestUser& user, const std::string& program, std::vector<std::string> environment) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const bool dropped = ::geteuid() != 0 ||
                             (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (!dropped || null < 0 || ::dup2(null, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(126);
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    qb::test::ToolResult result;
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.stdout, &result.stderr};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(pipes, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(pipes[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(pipes[i].fd);
            pipes[i].fd = -1;
            --open;
        }
    }
    for (const pollfd& pipe : pipes) {
        if (pipe.fd >= 0) ::close(pipe.fd);
    }
    if (open > 0) ::kill(pid, SIGKILL);  // still running after a minute
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Whether every folder above `path` lets others through.
bool reachableByOthers(const fs::path& path) {
    for (fs::path folder = path.parent_path(); !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path()) {
        if ((modeOf(folder.string()) & S_IXOTH) == 0) return false;
    }
    return true;
}

TEST(AppStartAsUserTest, AReadOnlyHomeIsAnErrorNotAnotherInstance) {
    const TestUser user = userWhoIsNotRoot();
    if (!user.why.empty()) GTEST_SKIP() << "no user who is not root: " << user.why;

    char pattern[] = "/tmp/qb-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::permissions(root, fs::perms(0755));
    // The program where that user can reach it: a link beside the home when the build folder
    // is closed to others (a checkout in root's home), else a copy.
    std::string program = QB_MENU_PROGRAM;
    if (!reachableByOthers(program)) {
        program = (root / "QuillbayMenu").string();
        std::error_code linked;
        fs::create_hard_link(QB_MENU_PROGRAM, program, linked);
        if (linked) fs::copy_file(QB_MENU_PROGRAM, program);
    }
    const fs::path home = root / "home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), user.uid, user.gid), 0);
    fs::permissions(home, fs::perms(0555));

    // No runtime folder either, so every folder of the app is in the home. Qt's own warning
    // about that is switched off: standard error is then what Quillbay says.
    const std::string h = home.string();
    const std::vector<std::string> environment{
        "HOME=" + h, "PATH=/usr/bin:/bin", "XDG_CONFIG_HOME=" + h + "/.config", "XDG_DATA_HOME=" + h + "/.local/share",
        "QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=default.warning=false",
        "DBUS_SESSION_BUS_ADDRESS=disabled:", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
    const qb::test::ToolResult result = runAs(user, program, environment);
    EXPECT_EQ(result.exitCode, 1) << result.stderr;
    EXPECT_EQ(result.stdout, "");
    // Without a runtime folder the socket, and so the lock, go in the state folder.
    const std::string folder = socketFolder(environment);
    EXPECT_EQ(folder, h + "/.local/share/quillbay");
    EXPECT_EQ(result.stderr, lockSentence(folder, "", "permission denied"));
    EXPECT_TRUE(fs::is_empty(home));

    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace qb::tray::test
