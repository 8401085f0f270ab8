// useradd and userdel take the password file's lock, which other test programs may hold for a
// moment: both are tried a few times.
#include "support/OtherUser.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace qb::test {

namespace {

// Makes one throwaway account per test process, acts as that account, and deletes it at exit.
// Everything starts from get(), which alone constructs the object and fills in the ids that own,
// run and HeldLock rely on; its root check covers them too. Readable copies gather in one folder
// that goes with the object.
constexpr int attempts = 20;

// Normal exit destroys this static and so runs userdel; a forked child must leave with _exit, or
// it would delete the user too.
std::unique_ptr<OtherUser>& made() {
    static std::unique_ptr<OtherUser> user;
    return user;
}

}  // namespace

const OtherUser* OtherUser::get(std::string& why) {
    if (made()) return made().get();
    if (::geteuid() != 0) {
        why = "a second user is made only when the tests run as root";
        return nullptr;
    }
    const std::string name = "qb-other-" + std::to_string(::getpid());
    std::string added;
    // The lookup decides, not useradd's exit code. With 20 attempts and 100 ms pauses, giving up
    // takes at least two seconds.
    for (int attempt = 0; attempt < attempts && !::getpwnam(name.c_str()); ++attempt) {
        added = runTool("/usr/sbin/useradd",
                        {"--system", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin", name}, {})
                    .stderr;
        if (!::getpwnam(name.c_str())) ::poll(nullptr, 0, 100);
    }
    // The entry lies in static storage that a later lookup may overwrite, so its ids are copied
    // out below.
    const passwd* entry = ::getpwnam(name.c_str());
    if (!entry) {
        why = "useradd could not add a user: " + added;
        return nullptr;
    }
    made().reset(new OtherUser());
    made()->name_ = name;
    made()->uid_ = entry->pw_uid;
    made()->gid_ = entry->pw_gid;
    return made().get();
}

OtherUser::~OtherUser() {
    if (!shared_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(shared_, ignored);
    }
    for (int attempt = 0; attempt < attempts && ::getpwnam(name_.c_str()); ++attempt) {
        if (runTool("/usr/sbin/userdel", {name_}, {}).exitCode != 0) ::poll(nullptr, 0, 100);
    }
}

void OtherUser::own(const std::string& path, mode_t mode) const {
    // Ownership goes first because chown can clear set-id bits. A link itself changes hands, but
    // gets no chmod, which would follow it to its target.
    if (::lchown(path.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown failed: " + path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && ::chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("chmod failed: " + path);
    }
}

std::string OtherUser::readableCopy(const std::string& path) const {
    if (const auto known = copies_.find(path); known != copies_.end()) return known->second;
    if (shared_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-readable-XXXXXX").string();
        // mkdtemp creates the folder 0700, which would shut the other user out.
        if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0755) != 0) {
            throw std::runtime_error("no folder for readable copies in " + pattern);
        }
        shared_ = pattern;
    }
    // Numbered: files of one name from different folders stay apart.
    const std::string copy =
        shared_ + "/" + std::to_string(copies_.size()) + "-" + std::filesystem::path(path).filename().string();
    std::filesystem::copy_file(path, copy);
    // copy_file carries the source's permissions over, so a 0600 source would stay unreadable.
    if (::chmod(copy.c_str(), 0644) != 0) throw std::runtime_error("chmod failed: " + copy);
    copies_.emplace(path, copy);
    return copy;
}

std::string OtherUser::leakOptions(const std::string& inherited, const std::string& suppressions) const {
    // A later value of a flag wins over an earlier one and over the program's own defaults.
    return (inherited.empty() ? "" : inherited + ":") + "suppressions=" + readableCopy(suppressions);
}

ToolResult OtherUser::run(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment) const {
    // The "--" keeps setpriv from taking the program's own arguments as its options.
    std::vector<std::string> argv{"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                  "--clear-groups", "--", program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ToolOptions options;
    options.environment = environment;
    return runTool("/usr/bin/setpriv", argv, options);
}

OtherUser::HeldLock::HeldLock(const OtherUser& user, const std::string& path) {
    int taken[2];
    int release[2];
    if (::pipe2(taken, O_CLOEXEC) != 0) return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(taken[0]);
        ::close(taken[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and _exit.
        ::close(taken[0]);
        ::close(release[1]);
        // The uid goes last: without root the process could no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid()) != 0 || ::setuid(user.uid()) != 0) ::_exit(1);
        // Opened after the switch, so this user's rights apply and a new file is theirs.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
        const char yes = 'y';
        if (::write(taken[1], &yes, 1) != 1) ::_exit(1);
        char ignored;
        // Blocks until the pipe's write end closes, which also happens if the parent dies; exiting
        // then frees the lock.
        while (::read(release[0], &ignored, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(taken[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    // A child that fails exits without writing, so the read returns 0 and held_ stays false.
    held_ = pid_ > 0 && ::read(taken[0], &answer, 1) == 1 && answer == 'y';
    ::close(taken[0]);
}

OtherUser::HeldLock::~HeldLock() {
    // Closing comes before waiting, since the child ends only once the pipe closes.
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace qb::test
