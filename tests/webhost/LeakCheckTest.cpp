// The leak checker stays on for our own code: only the engine's start is paused, so a leak made
// after it still fails the run, on any machine.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void* volatile kept = nullptr;

// Run only by LeakCheckTest.OwnLeaksStillFailTheRun, in a process of its own.
TEST(LeakCheckTest, DISABLED_LeaksOnPurpose) {
    kept = new char[128];
    kept = nullptr;
}

TEST(LeakCheckTest, OwnLeaksStillFailTheRun) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a build without the leak checker";
#else
    QProcess run;
    run.start("/proc/self/exe", {"--gtest_filter=LeakCheckTest.DISABLED_LeaksOnPurpose", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(errors.contains("Direct leak of 128 byte(s) in 1 object(s)")) << errors.toStdString();
    EXPECT_EQ(errors.count("Direct leak of"), 1) << errors.toStdString();
#endif
}

}  // namespace
