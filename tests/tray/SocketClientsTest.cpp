// The running app's control socket beside clients that misbehave, end to end: the built
// QuillbayMenu and quillbay, and raw connections the test holds (saying nothing, sending a line
// a byte at a time, or asking for a large reply and reading none of it), with writers waiting
// for config.toml's lock while flock(1) holds it. Reading commands answer whatever the others
// do, SIGTERM ends the app whatever they do, and a config.toml over 1 MiB shows through the app.
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "TrayAppFixture.h"
#include "core/config/ConfigLockAttempt.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/IPCTestSupport.h"
#include "ipc/SocketLine.h"

namespace qb::tray::test {
namespace {

using qb::test::closedByPeer;
using qb::test::waitUntil;

class SocketClientsTest : public TrayAppFixture {
protected:
    std::string socketPath() const { return (home_ / "run/quillbay/quillbay.sock").string(); }

    // The app's end of every connection it has taken, as the kernel lists them.
    std::size_t acceptedConnections() const {
        std::ifstream in("/proc/net/unix");
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string number, references, protocol, flags, type, state, inode, path;
            fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path;
            if (path == socketPath() && state == "03") ++count;
        }
        return count;
    }

    // `count` clients that connect and send `bytes` (none: say nothing). A server that takes
    // clients as they come has them all connected at once; the limit is for one that does not.
    std::vector<UnixSocket::Descriptor> clients(std::size_t count, const std::string& bytes = "") {
        std::vector<UnixSocket::Descriptor> connected = qb::test::connectWithoutWaiting(socketPath(), count, 5000);
        EXPECT_EQ(connected.size(), count);
        for (const UnixSocket::Descriptor& connection : connected) {
            if (!bytes.empty()) SocketLine::writeAll(connection.get(), bytes);
        }
        return connected;
    }

    // A program that holds config.toml's write lock and keeps running (its own time grows),
    // so a writer waiting for it would wait on for up to a minute.
    std::unique_ptr<x11test::ChildProcess> holdTheLock() {
        const std::string lock = (home_ / ".config/quillbay/.config.toml.lock").string();
        auto holder = std::make_unique<x11test::ChildProcess>(
            std::vector<std::string>{"flock", "--no-fork", lock, "sh", "-c", "while :; do sleep 0.01; done"},
            std::vector<std::string>{});
        EXPECT_TRUE(poll([&] { return !ConfigLockAttempt::tryNow(configPath().string()); })) << "flock never took the lock";
        return holder;
    }

    // Eight `hotkey set` commands with a minute to wait, once the app has taken all of them.
    std::vector<std::unique_ptr<qb::test::RunningTool>> queuedWriters() {
        writeFile(home_ / ".local/share/applications/qb-edit.desktop",
                  "[Desktop Entry]\nType=Application\nName=Qb Edit\nExec=true\n");
        qb::test::ToolOptions options;
        options.environment = environment();
        std::vector<std::unique_ptr<qb::test::RunningTool>> writers;
        const std::size_t before = acceptedConnections();
        for (char key = 'a'; key < 'a' + 8; ++key) {
            writers.push_back(std::make_unique<qb::test::RunningTool>(
                QB_CLI_PROGRAM,
                std::vector<std::string>{"--timeout", "60", "hotkey", "set", std::string("ctrl+opt+shift+") + key, "qb-edit"},
                options));
        }
        EXPECT_TRUE(poll([&] { return acceptedConnections() == before + 8; })) << acceptedConnections();
        return writers;
    }

    // A config.toml of at least `size` bytes: the test's settings, then comments as a person
    // might write them, with quotes, backslashes and tabs that the reply escapes.
    std::string largeConfig(std::size_t size) {
        std::string text = baseConfig;
        for (int i = 0; text.size() < size; ++i) {
            text += "# note " + std::to_string(i) + ": \"C:\\Users\\me\"\tkept as it was written, line after line\n";
        }
        writeFile(configPath(), text);
        return text;
    }
};

// A 900 KB config.toml asked for by a client that reads none of it: the app goes on answering
// others, and SIGTERM ends it promptly, with writers still waiting for the lock and a client
// that never said a word connected too.
TEST_F(SocketClientsTest, AClientThatStopsReadingNeverKeepsTheAppFromQuitting) {
    largeConfig(900'000);
    AppProcess& app = startApp();
    // It gives itself ten minutes, so only the quit can end its connection.
    const auto asked = clients(1, RPCCodec::encodeLine(RPCRequest{"S", {"--timeout", "600", "config", "show"}}));
    ASSERT_EQ(asked.size(), 1u);
    const int stalled = asked.front().get();
    ASSERT_TRUE(waitUntil([&] { return qb::test::bytesWaiting(stalled) > 0; }));
    const auto holder = holdTheLock();
    const auto writers = queuedWriters();
    const auto silent = clients(1);
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(10000), std::optional<int>(0)) << appLog();
    EXPECT_TRUE(closedByPeer(stalled));
    EXPECT_EQ(sanitizerReports(), "");
}

// Writers queued behind a held lock hold no connection each: ping and the reading commands
// answer beside them, and beside a hundred clients that say nothing and eight that send their
// line a byte at a time, which are closed once their time to send a line is up. The writers
// all land once the lock is let go.
TEST_F(SocketClientsTest, ReadingCommandsAnswerBesideQueuedWritersAndClientsThatHoldTheirConnections) {
    AppProcess& app = startApp();
    const std::string before = readFile(configPath());
    auto holder = holdTheLock();
    auto writers = queuedWriters();

    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    EXPECT_EQ(quillbay({"config", "show"}).stdout, before);
    EXPECT_EQ(quillbay({"app", "list"}).stdout, "No web apps yet.\n");
    const auto doctor = quillbay({"doctor"});
    EXPECT_NE(doctor.stdout.find("[pass] accessibility: Window access is on: a window manager runs.\n"), std::string::npos)
        << doctor.stdout << doctor.stderr;

    const auto idle = clients(100);
    const auto trickling = clients(8, "{");
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    // A byte each time round: the whole line would take over a thousand rounds.
    const std::string rest = R"("id":")" + std::string(1000, 't') + R"(","arguments":["ping"]})" "\n";
    std::size_t sent = 0;
    EXPECT_TRUE(waitUntil([&] {
        bool open = false;
        for (const UnixSocket::Descriptor& connection : trickling) {
            if (closedByPeer(connection.get())) continue;
            open = true;
            if (sent < rest.size()) (void)::send(connection.get(), &rest[sent], 1, MSG_NOSIGNAL);
        }
        ++sent;
        return !open;
    })) << "the trickling clients were never closed";
    EXPECT_LT(sent, rest.size());
    for (const UnixSocket::Descriptor& connection : idle) {
        EXPECT_TRUE(waitUntil([&] { return closedByPeer(connection.get()); }));
    }

    holder.reset();
    for (auto& writer : writers) {
        const auto written = writer->finish();
        EXPECT_EQ(written.exitCode, 0) << written.stderr;
    }
    const std::string after = readFile(configPath());
    for (char key = 'a'; key < 'a' + 8; ++key) {
        EXPECT_NE(after.find(std::string("\"ctrl+opt+shift+") + key + "\" = "), std::string::npos) << after;
    }
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

// Whatever config.toml the app reads, `config show` shows through the app as the tool shows it
// by itself (which adds a newline to every message).
TEST_F(SocketClientsTest, AConfigOverOneMiBIsShownThroughTheAppAsDirectly) {
    const std::string text = largeConfig(1'200'000);
    AppProcess& app = startApp();
    const auto shown = quillbay({"config", "show"});
    EXPECT_EQ(shown.exitCode, 0) << shown.stderr;
    EXPECT_TRUE(shown.stdout == text) << shown.stdout.size() << " bytes for " << text.size();
    const auto direct = quillbay({"--config", configPath().string(), "config", "show"});
    EXPECT_EQ(direct.exitCode, 0) << direct.stderr;
    EXPECT_TRUE(direct.stdout == text + "\n") << direct.stdout.size() << " bytes for " << text.size();
    const auto json = quillbay({"--json", "config", "show"});
    EXPECT_EQ(json.exitCode, 0) << json.stderr;
    EXPECT_EQ(json.stdout.rfind(R"({"ok":true,"exitCode":0,"message":"# written by the test\n)", 0), 0u);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
