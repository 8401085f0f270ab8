// The log's exact line format and that lines from many threads stay whole.
#include "platform/qt/StderrLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qb::qt {
namespace {

// Gives the log the write end of a pipe and compares the bytes that come out with the expected
// lines. A test does all its logging first and then calls readAll once, which closes the write end
// so that the read loop can meet the end of the data.
class StderrLogTest : public testing::Test {
protected:
    StderrLogTest() { EXPECT_EQ(::pipe(fds), 0); }
    ~StderrLogTest() override {
        ::close(fds[0]);
        if (fds[1] >= 0) ::close(fds[1]);
    }

    // Everything written, once the write end is closed.
    std::string readAll() {
        ::close(fds[1]);
        // Tells the destructor that this end is closed already; closing the number again could hit
        // a descriptor opened since.
        fds[1] = -1;
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    int fds[2] = {-1, -1};
};

TEST_F(StderrLogTest, WritesOneLinePerMessage) {
    StderrLog log(fds[1]);
    log.log("Hotkey", "registered 3 chords");
    log.log("Tiling", "");
    // Each line-break character becomes one space, so "\r\n" leaves two: "b\r\nc" turns into "b
    // c".
    log.log("Census", "title \"a\nb\r\nc\" seen");
    EXPECT_EQ(readAll(),
              "quillbay[Hotkey] registered 3 chords\n"
              "quillbay[Tiling] \n"
              "quillbay[Census] title \"a b  c\" seen\n");
}

// Regression: the trace of every chord press went to standard error, which the session keeps.
TEST_F(StderrLogTest, TheTraceIsWrittenOnlyWhenAskedFor) {
    {
        StderrLog quiet(fds[1]);
        quiet.trace("Hotkey", "press id=3 token=app:org.example.Mail decision=hold");
        quiet.log("X11", "an error");
        StderrLog asked(fds[1], true);
        asked.trace("Hotkey", "fire token=tile:fill");
    }
    EXPECT_EQ(readAll(), "quillbay[X11] an error\nquillbay[Hotkey] fire token=tile:fill\n");
    // Unset, empty and "0" mean no; "1" and a word such as "hotkey" mean yes.
    for (const auto& [value, asked] : std::vector<std::pair<const char*, bool>>{
             {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"hotkey", true}}) {
        EXPECT_EQ(StderrLog::debugAsked(value), asked) << (value ? value : "(unset)");
    }
}

TEST_F(StderrLogTest, LinesFromManyThreadsStayWhole) {
    StderrLog log(fds[1]);
    const std::string body(200, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) log.log("T" + std::to_string(t), body);
        });
    }
    // Nothing reads yet, so the pipe must hold all the output: 200 lines of 214 bytes, 42800 in
    // all. Beyond its capacity the writers would block and the joins would never return.
    for (auto& thread : threads) thread.join();
    std::string out = readAll();
    std::set<std::string> expected;
    for (int t = 0; t < 4; ++t) expected.insert("quillbay[T" + std::to_string(t) + "] " + body);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        // A line mixed with another thread's text matches none of the four expected ones.
        EXPECT_EQ(expected.count(out.substr(start, end - start)), 1u);
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 200u);
}

}  // namespace
}  // namespace qb::qt
