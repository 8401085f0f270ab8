// Reading a real program's output on one deadline: what it prints, and programs that do not
// finish (closing their output and running on, or holding it open with a child) ended at the
// deadline with their whole process group.
#include <gmock/gmock.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/ProgramOutput.h"
#include "support/NotedProcesses.h"

namespace qb::linux_desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProgramOutputTest : public ::testing::Test {
protected:
    ProgramOutputTest() {
        char pattern[] = "/tmp/qb-program-output-XXXXXX";
        if (::mkdtemp(pattern)) root = pattern;
    }
    ~ProgramOutputTest() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // sh -c `script`, with $PIDS naming a file where the script notes the processes it makes.
    ProgramOutput::Run sh(const std::string& script, std::chrono::milliseconds within = 20s, std::size_t limit = 1 << 20) {
        return ProgramOutput::run({"sh", "-c", "PIDS='" + pids() + "'; " + script}, std::chrono::steady_clock::now() + within,
                                  limit);
    }
    std::string pids() const { return root + "/pids"; }
    // The processes the script noted that still run (a zombie has ended).
    std::vector<std::string> stillRunning() const { return test::notedStillRunning(pids()); }
    // Waits (for the kill to take effect) until none of them runs.
    bool allEnded() const {
        for (int i = 0; i < 1000; ++i) {
            if (stillRunning().empty()) return true;
            ::poll(nullptr, 0, 10);
        }
        return false;
    }

    std::string root;
};

TEST_F(ProgramOutputTest, AProgramThatFinishesGivesItsOutputOnlyOnSuccess) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> output;
    };
    const Case cases[] = {
        {{"sh", "-c", "printf 'one\\ntwo\\n'; echo ignored >&2"}, "one\ntwo\n"},
        {{"sh", "-c", "printf partial; exit 1"}, std::nullopt},
        {{"sh", "-c", "kill -TERM $$"}, std::nullopt},
        {{"qb-no-such-program-here"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const auto run = ProgramOutput::run(c.argv, std::chrono::steady_clock::now() + 20s);
        EXPECT_EQ(run.output, c.output);
        EXPECT_FALSE(run.late);
    }
}

// The deadline holds whatever the program does with its output, and nothing it started is
// left behind.
TEST_F(ProgramOutputTest, AProgramStillRunningAtTheDeadlineIsEndedWithItsGroup) {
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"closes its output and runs on", "echo $$ >>\"$PIDS\"; exec 1>&- 2>&-; exec sleep 300"},
        {"keeps its output open, with a child holding it too",
         "sleep 300 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; printf started; exec sleep 300"},
        {"has exited, but left a child holding its output", "sleep 300 & echo $! >>\"$PIDS\"; exit 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(pids());
        const auto run = sh(c.script, 500ms);
        EXPECT_TRUE(run.late);
        EXPECT_EQ(run.output, std::nullopt);
        EXPECT_TRUE(allEnded()) << ::testing::PrintToString(stillRunning());
    }
}

TEST_F(ProgramOutputTest, AProgramPrintingMoreThanTheLimitIsEndedAndGivesNothing) {
    const auto run = sh("echo $$ >>\"$PIDS\"; exec yes", 20s, 64 * 1024);
    EXPECT_EQ(run.output, std::nullopt);
    EXPECT_FALSE(run.late);
    EXPECT_TRUE(allEnded());
}

}  // namespace
}  // namespace qb::linux_desktop
