// Programs the app starts see the user's environment: a variable the app set for itself alone
// (its window class, no session bus) comes back as it was, or not at all when it was unset.
#include "platform/x11/ProcessLauncher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qb::x11 {
namespace {

// What /usr/bin/env, started through the launcher, prints.
std::string environmentOfAProgram() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(pipe[1], STDOUT_FILENO);
    const int pid = ProcessLauncher::spawn({"/usr/bin/env"});
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(pipe[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; pid > 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    return out;
}

TEST(ProcessLauncherTest, ProgramsGetTheUsersValuesBackNotTheOnesTheAppSetForItself) {
    ::setenv("QB_TEST_USERS", "the user's", 1);
    ::unsetenv("QB_TEST_UNSET");
    ProcessLauncher::setOwnVariable("QB_TEST_USERS", "ours");
    ProcessLauncher::setOwnVariable("QB_TEST_UNSET", "ours");
    // Set again: the value before the first call is still the user's.
    ProcessLauncher::setOwnVariable("QB_TEST_USERS", "ours again");
    EXPECT_STREQ(std::getenv("QB_TEST_USERS"), "ours again");
    EXPECT_STREQ(std::getenv("QB_TEST_UNSET"), "ours");

    const std::string seen = environmentOfAProgram();
    EXPECT_NE(seen.find("\nQB_TEST_USERS=the user's\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("QB_TEST_UNSET"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("ours"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nPATH="), std::string::npos) << seen;
}

}  // namespace
}  // namespace qb::x11
