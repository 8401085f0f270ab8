// The programs a test starts end with the test process, however it ends.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/MachineDeadline.h"

namespace qb::x11test {
namespace {

// A test process that starts a long-running program and dies without running a destructor,
// as one does when a sanitizer reports or a time-out kills it.
TEST(ChildProcessTest, AProgramEndsWithATestProcessThatDiesWithoutCleaningUp) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t testProcess = ::fork();
    ASSERT_GE(testProcess, 0);
    if (testProcess == 0) {
        ::close(report[0]);
        auto* program = new ChildProcess({"sleep", "300"}, {});
        const pid_t pid = program->pid();
        if (::write(report[1], &pid, sizeof pid) != sizeof pid) ::_exit(2);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(report[1]);
    pid_t program = -1;
    ASSERT_EQ(::read(report[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(testProcess, &status, 0), testProcess);
    ASSERT_TRUE(WIFSIGNALED(status));

    qb::test::MachineDeadline deadline(10000);
    while (!processEnded(program) && !deadline.expired()) ::usleep(5000);
    const bool gone = processEnded(program);
    if (!gone) ::kill(program, SIGKILL);
    EXPECT_TRUE(gone) << "sleep " << program << " outlived the test process that started it";
}

TEST(ChildProcessTest, AProgramThatIsNotInstalledIsRefusedAtOnce) {
    EXPECT_THROW(ChildProcess({"qb-no-such-program"}, {}), std::runtime_error);
}

}  // namespace
}  // namespace qb::x11test
