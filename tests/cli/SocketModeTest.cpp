// The built tool with an app listening on the control socket: a SocketServer inside this test
// process, answering through the same parser and router as the app, or a raw peer that plays a
// misbehaving app.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CliFixture.h"
#include "StandInApp.h"
#include "core/cli/HelpText.h"
#include "core/identity/Uuid.h"
#include "core/json/JSONValue.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/SocketLine.h"
#include "ipc/SocketServer.h"
#include "ipc/StalledServer.h"
#include "ipc/UnixSocket.h"

namespace qb::test {
namespace {

// A socket listening at `path` that nobody accepts on until the test does.
UnixSocket::Descriptor listenAt(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    UnixSocket::Descriptor socket = UnixSocket::openStream();
    const UnixSocket::Address address = UnixSocket::address(path);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 ||
        ::listen(socket.get(), 8) != 0) {
        throw std::runtime_error("listen failed");
    }
    return socket;
}

UnixSocket::Descriptor connectTo(const std::string& path) {
    UnixSocket::Descriptor socket = UnixSocket::openStream();
    const UnixSocket::Address address = UnixSocket::address(path);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        throw std::runtime_error("connect failed");
    }
    return socket;
}

// Whether a connection is waiting at `listener` (never blocks).
bool hasPendingConnection(int listener) {
    pollfd ready{listener, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

// A gate a handler waits at until the test opens it.
class Gate {
public:
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

class SocketModeTest : public CliTest {
protected:
    SocketModeTest() : app_(home()) {}

    // Starts the app's server with the stand-in's handler, or with `handler`.
    SocketServer& startServer(SocketServer::Handler handler = {}, SocketServer::Limits limits = {}) {
        if (!handler) handler = [this](const std::vector<std::string>& arguments) { return app_.handle(arguments); };
        server_ = std::make_unique<SocketServer>(socketPath(), std::move(handler), limits);
        server_->start();
        return *server_;
    }

    // Runs the tool against a raw peer: accepts its connection, returns the request line it
    // received, and answers with `reply` (sent as it stands; empty: close without a word).
    std::pair<ToolResult, std::string> exchange(const std::vector<std::string>& arguments, const std::string& reply,
                                                const ToolOptions& runOptions) {
        UnixSocket::Descriptor listener = listenAt(socketPath());
        RunningTool tool(QB_CLI_PROGRAM, arguments, runOptions);
        UnixSocket::Descriptor peer(::accept(listener.get(), nullptr, nullptr));
        std::string request = SocketLine::readLine(peer.get(), 30);
        if (!reply.empty()) SocketLine::writeAll(peer.get(), reply);
        peer = UnixSocket::Descriptor();
        ToolResult result = tool.finish();
        listener = UnixSocket::Descriptor();
        std::filesystem::remove(socketPath());
        return {result, request};
    }
    std::pair<ToolResult, std::string> exchange(const std::vector<std::string>& arguments, const std::string& reply) {
        return exchange(arguments, reply, options());
    }

    StandInApp app_;
    std::unique_ptr<SocketServer> server_;
};

TEST_F(SocketModeTest, CommandsRunInTheAppAndItsRepliesKeepTheirKeyOrder) {
    startServer();
    EXPECT_EQ(run({"ping"}), ok("ok\n"));
    EXPECT_EQ(run({"--json", "app", "list"}),
              ok(R"({"ok":true,"exitCode":0,"message":"No web apps yet.","result":{"apps":[]}})" "\n"));
    EXPECT_EQ(run({"tile", "com.example.editor", "max"}), ok("Tiled com.example.editor to fill.\n"));
    EXPECT_EQ(app_.controllerCalls(), std::vector<std::string>{"snap com.example.editor fill"});

    EXPECT_EQ(run({"tile", "Nope Nope", "left-half"}), failed(5, "No app named Nope Nope.\n"));
    EXPECT_EQ(run({"--json", "layout", "apply", "Work"}),
              (ToolResult{5, R"({"ok":false,"exitCode":5,"message":"No layout named Work.","result":{"code":"not_found"}})" "\n",
                          "No layout named Work.\n"}));

    // The app edits its own document; the tool writes no file.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail"}).exitCode, 0);
    EXPECT_NE(app_.configText().find("com.example.mail"), std::string::npos);
    EXPECT_FALSE(exists(configPath()));
    EXPECT_EQ(app_.requests(), 6);

    // Without the app the same listing is made by the tool, with its keys sorted.
    server_.reset();
    std::filesystem::remove(socketPath());
    EXPECT_EQ(run({"--json", "app", "list"}),
              ok(R"({"exitCode":0,"message":"No web apps yet.","ok":true,"result":{"apps":[]}})" "\n"));
}

TEST_F(SocketModeTest, VersionAndConfigNeverConnect) {
    UnixSocket::Descriptor listener = listenAt(socketPath());
    EXPECT_EQ(run({"--version"}), ok("1.0.2\n"));
    EXPECT_EQ(run({"--config", path("other.toml"), "help"}), ok(HelpText::render(GeneralConfig{}) + "\n"));
    EXPECT_EQ(run({"--json", "--version"}).stdout, R"({"exitCode":0,"message":"1.0.2","ok":true,"result":"1.0.2"})" "\n");
    const std::string other = path("other.toml");
    EXPECT_EQ(run({"--config", other, "hotkey", "set", "ctrl+opt+m", "com.example.mail"}).exitCode, 0);
    EXPECT_TRUE(exists(other));
    EXPECT_EQ(run({"--config", other, "ping"}), failed(3, "Quillbay is not running.\n"));
    EXPECT_FALSE(hasPendingConnection(listener.get()));
}

// Help asks the running app, which marks the chords the desktop holds; without its answer, or
// with a failure, the tool answers itself.
TEST_F(SocketModeTest, HelpAsksTheRunningAppAndAnswersItselfWithoutIt) {
    const std::string reply = R"({"id":"","exitCode":0,"message":"help from the app","payload":"{}"})" "\n";
    const auto [answered, line] = exchange({"help"}, reply);
    EXPECT_EQ(answered, ok("help from the app\n"));
    EXPECT_EQ(RPCCodec::decode<RPCRequest>(line).arguments, std::vector<std::string>{"help"});
    const std::string own = HelpText::render(GeneralConfig{}) + "\n";
    EXPECT_EQ(exchange({"help"}, "").first, ok(own));
    EXPECT_EQ(exchange({"help"}, R"({"id":"","exitCode":8,"message":"x","payload":"{}"})" "\n").first, ok(own));
}

TEST_F(SocketModeTest, TheRequestCarriesAFreshIdAndTheArgumentsWithAbsolutePaths) {
    const std::string reply = R"({"id":"","exitCode":0,"message":"done","payload":"{}"})" "\n";
    ToolOptions inWork = options();
    inWork.workingDirectory = path("work");
    std::filesystem::create_directories(path("work"));
    const std::string work = path("work");

    const auto [result, line] = exchange({"app", "add", "https://example.com", "--icon", "./icon.png", "--json"},
                                         reply, inWork);
    EXPECT_EQ(result, ok(R"({"ok":true,"exitCode":0,"message":"done","result":{}})" "\n"));
    const RPCRequest request = RPCCodec::decode<RPCRequest>(line);
    EXPECT_EQ(request.arguments,
              (std::vector<std::string>{"app", "add", "https://example.com", "--icon", work + "/icon.png", "--json"}));
    const auto id = Uuid::parse(request.id);
    ASSERT_TRUE(id.has_value()) << request.id;
    EXPECT_EQ(id->text(), request.id);  // upper case
    EXPECT_EQ(id->bytes[6] >> 4, 4);    // random

    const auto second = exchange({"skill", "install", "agents", "--icon=pic.png", "--name", "--icon"}, reply, inWork);
    EXPECT_EQ(RPCCodec::decode<RPCRequest>(second.second).arguments,
              (std::vector<std::string>{"skill", "install", work + "/agents", "--icon=" + work + "/pic.png", "--name",
                                        "--icon"}));
    EXPECT_NE(RPCCodec::decode<RPCRequest>(second.second).id, request.id);

    const auto untouched = exchange({"skill", "uninstall", "~/.agents", "--yes", "--", "/abs"}, reply, inWork);
    EXPECT_EQ(RPCCodec::decode<RPCRequest>(untouched.second).arguments,
              (std::vector<std::string>{"skill", "uninstall", "~/.agents", "--yes", "--", "/abs"}));
}

TEST_F(SocketModeTest, RepliesAreRenderedAsTheAppSentThem) {
    const struct {
        std::string name;
        std::vector<std::string> arguments;
        std::string reply;
        ToolResult expected;
    } cases[] = {
        {"empty message prints nothing", {"ping"}, R"({"id":"x","exitCode":0,"message":"","payload":"{}"})", ok("")},
        {"final newline kept once", {"ping"}, R"({"id":"x","exitCode":0,"message":"two\nlines\n","payload":"{}"})",
         ok("two\nlines\n")},
        {"failure to stderr", {"ping"}, R"({"id":"x","exitCode":6,"message":"Taken.","payload":"{}"})",
         failed(6, "Taken.\n")},
        {"payload inserted as JSON", {"--json", "ping"},
         R"({"id":"x","exitCode":0,"message":"ok","payload":"{\"pong\":true}"})",
         ok(R"({"ok":true,"exitCode":0,"message":"ok","result":{"pong":true}})" "\n")},
        {"payload spread over lines is compacted", {"--json", "ping"},
         R"({"id":"x","exitCode":0,"message":"ok","payload":"{\n \"b\": [1, 2],\n \"a\": null\n}"})",
         ok(R"({"ok":true,"exitCode":0,"message":"ok","result":{"a":null,"b":[1,2]}})" "\n")},
        {"payload that is no JSON stays a string", {"--json", "ping"},
         R"({"id":"x","exitCode":0,"message":"ok","payload":"{\"pong\":tr"})",
         ok(R"({"ok":true,"exitCode":0,"message":"ok","result":"{\"pong\":tr"})" "\n")},
        {"empty payload stays a string", {"--json", "ping"}, R"({"id":"x","exitCode":0,"message":"ok","payload":""})",
         ok(R"({"ok":true,"exitCode":0,"message":"ok","result":""})" "\n")},
        {"json failure also on stderr", {"--json", "ping"},
         R"({"id":"x","exitCode":5,"message":"Gone.\n","payload":"{\"code\":\"not_found\"}"})",
         ToolResult{5, R"({"ok":false,"exitCode":5,"message":"Gone.\n","result":{"code":"not_found"}})" "\n",
                    "Gone.\n"}},
        {"status beyond 255 is not success", {"--json", "ping"},
         R"({"id":"x","exitCode":256,"message":"Odd.","payload":"{}"})",
         ToolResult{8, R"({"ok":false,"exitCode":256,"message":"Odd.","result":{}})" "\n", "Odd.\n"}},
        {"negative status is not success", {"ping"}, R"({"id":"x","exitCode":-1,"message":"Odd.","payload":"{}"})",
         failed(8, "Odd.\n")},
        {"huge status", {"ping"}, R"({"id":"x","exitCode":9223372036854775807,"message":"Odd.","payload":"{}"})",
         failed(8, "Odd.\n")},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(exchange(example.arguments, example.reply + "\n").first, example.expected) << example.name;
    }
}

TEST_F(SocketModeTest, ADeliveredRequestIsNeverRunAgainOnTheFile) {
    const std::vector<std::string> set{"hotkey", "set", "ctrl+opt+m", "com.example.mail"};
    const std::string invalid = "Quillbay did not send a valid reply.\n";
    const struct {
        std::string name;
        std::string reply;
        std::vector<std::string> flags;
        ToolResult expected;
    } cases[] = {
        {"closed without a reply", "", {}, failed(3, invalid)},
        {"not JSON", "garbage\n", {}, failed(3, invalid)},
        {"wrong shape", R"({"id":"x","exitCode":"0","message":"","payload":"{}"})" "\n", {}, failed(3, invalid)},
        {"no newline before closing", R"({"id":"x","exitCode":0,"message":"","payload":"{}"})", {}, failed(3, invalid)},
        {"json", "garbage\n", {"--json"},
         ToolResult{3, R"({"exitCode":3,"message":"Quillbay did not send a valid reply.","ok":false,"result":{"code":"unavailable"}})" "\n",
                    invalid}},
    };
    for (const auto& example : cases) {
        std::vector<std::string> arguments = set;
        arguments.insert(arguments.end(), example.flags.begin(), example.flags.end());
        EXPECT_EQ(exchange(arguments, example.reply).first, example.expected) << example.name;
        EXPECT_FALSE(exists(configPath())) << example.name;
    }
}

TEST_F(SocketModeTest, ATimeOutEndsWithStatusThreeWhileTheAppFinishesTheCommand) {
    Gate entered;
    Gate release;
    startServer([&](const std::vector<std::string>& arguments) {
        entered.open();
        release.wait();
        return app_.handle(arguments);
    });
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail", "--timeout", "0.2"}),
              failed(3, "Quillbay did not answer in time.\n"));
    EXPECT_FALSE(exists(configPath()));
    entered.wait();  // the app has the request...
    release.open();
    server_.reset();  // ...and runs it to the end: once, in the app only
    EXPECT_EQ(app_.requests(), 1);
    EXPECT_NE(app_.configText().find("com.example.mail"), std::string::npos);
    EXPECT_FALSE(exists(configPath()));
}

TEST_F(SocketModeTest, ASilentClientIsDroppedWhileTheToolIsServed) {
    // A client that connects and says nothing holds nobody up; it is dropped unanswered once
    // its time to send a line is up.
    startServer({}, SocketServer::Limits{.readTimeout = 0.5});
    UnixSocket::Descriptor silent = connectTo(socketPath());
    EXPECT_EQ(run({"ping"}), ok("ok\n"));
    char byte = 0;
    EXPECT_EQ(::recv(silent.get(), &byte, 1, 0), 0);  // closed without a reply
    EXPECT_EQ(app_.requests(), 1);
}

TEST_F(SocketModeTest, ARequestQueuedBehindABusyAppTimesOutAndIsStillRunByTheApp) {
    Gate entered;
    Gate release;
    std::atomic<int> calls = 0;
    startServer([&](const std::vector<std::string>& arguments) {
        if (calls++ == 0) {
            entered.open();
            release.wait();
        }
        return app_.handle(arguments);
    });
    RunningTool busy(QB_CLI_PROGRAM, {"ping"}, options());
    entered.wait();

    // The app is busy with the first request, so this one waits in the backlog past its own
    // time-out; the tool gives up without running the command itself.
    EXPECT_EQ(run({"hotkey", "set", "ctrl+opt+m", "com.example.mail", "--timeout", "0.05"}),
              failed(3, "Quillbay did not answer in time.\n"));
    EXPECT_FALSE(exists(configPath()));

    release.open();
    EXPECT_EQ(busy.finish(), ok("ok\n"));
    EXPECT_EQ(run({"ping"}), ok("ok\n"));  // served after the abandoned request
    EXPECT_EQ(app_.requests(), 3);
    EXPECT_NE(app_.configText().find("com.example.mail"), std::string::npos);
    EXPECT_FALSE(exists(configPath()));
}

TEST_F(SocketModeTest, AFullConnectionQueueTimesOutInsteadOfWaiting) {
    // An app that takes no connection at all: the tool cannot even connect in time. It gives
    // up without running the command itself, since the app is evidently there.
    const UnixSocket::Descriptor listener = listenAt(socketPath());
    const auto queued = fillConnectionQueue(socketPath());
    const Watchdog watchdog(listener.get(), std::chrono::seconds(20));
    EXPECT_EQ(run({"--timeout", "0.3", "hotkey", "set", "ctrl+opt+m", "com.example.mail"}),
              failed(3, "Quillbay did not answer in time.\n"));
    EXPECT_FALSE(exists(configPath()));
}

TEST_F(SocketModeTest, LinesOverTheLimitGetNoReply) {
    // A request longer than the server takes is dropped unanswered.
    startServer({}, SocketServer::Limits{.readTimeout = 5, .lineLimit = 128});
    EXPECT_EQ(run({"ping"}), ok("ok\n"));
    EXPECT_EQ(run({"app", "add", "https://example.com/" + std::string(200, 'a'), "--name", "Long"}),
              failed(3, "Quillbay did not send a valid reply.\n"));
    EXPECT_EQ(app_.requests(), 1);
    EXPECT_FALSE(exists(configPath()));

    // A reply longer than the app sends is not cut: the tool is told why.
    server_.reset();
    const SocketServer::Limits oneMiB{.replyLimit = SocketLine::lineLimit};
    startServer([](const std::vector<std::string>&) {
        return RPCResponse{"", 0, std::string(SocketLine::lineLimit, 'x'), "{}"};
    }, oneMiB);
    EXPECT_EQ(run({"ping"}), failed(8, "Quillbay's answer is larger than the 1 MiB it can send.\n"));

    // One just within it is printed whole.
    server_.reset();
    const std::string overhead = R"({"id":"00000000-0000-4000-8000-000000000000","exitCode":0,"message":"","payload":"{}"})";
    const std::string longest(SocketLine::lineLimit - 1 - overhead.size(), 'y');
    // A copy: the server, the fixture's, outlives this body and may still answer a tool that gave up.
    startServer([longest](const std::vector<std::string>&) { return RPCResponse{"", 0, longest, "{}"}; }, oneMiB);
    EXPECT_EQ(run({"ping"}), ok(longest + "\n"));
}

// The tool takes the app's answer for any config.toml the app reads: a file over 1 MiB is shown
// through the app as the tool shows it by itself.
TEST_F(SocketModeTest, AConfigOverOneMiBIsShownThroughTheAppAsDirectly) {
    std::string text(ConfigFile::defaultText());
    for (int i = 0; text.size() < 1'200'000; ++i) {
        const std::string n = std::to_string(i);
        text += "\n[apps.site" + n + "]\nname = \"Site \\\"" + n + "\\\"\"\nurl = \"https://site" + n + ".example.com/\"\n";
    }
    StandInApp large(home(), text);
    startServer([&large](const std::vector<std::string>& arguments) { return large.handle(arguments); });
    const std::string file = home() + "/large.toml";
    writeFile(file, text);

    // Direct mode adds a newline to every message; a reply that ends with one gets none.
    EXPECT_EQ(run({"--config", file, "config", "show"}), ok(text + "\n"));
    EXPECT_EQ(run({"config", "show"}), ok(text));
    const ToolResult json = run({"--json", "config", "show"});
    EXPECT_EQ(json.exitCode, 0) << json.stderr;
    EXPECT_GT(json.stdout.size(), 2 * text.size());
    EXPECT_EQ(large.requests(), 2);
}

TEST_F(SocketModeTest, AStaleSocketFileLeadsToDirectMode) {
    // A socket file whose listener is gone, as an app that quit leaves it.
    { UnixSocket::Descriptor quit = listenAt(socketPath()); }
    ASSERT_TRUE(exists(socketPath()));
    const ToolResult result = run({"hotkey", "set", "ctrl+opt+m", "com.example.mail"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stderr, "");
    EXPECT_TRUE(exists(configPath()));
    EXPECT_EQ(run({"ping"}), failed(3, "Quillbay is not running.\n"));

    // A plain file there too.
    std::filesystem::remove(socketPath());
    writeFile(socketPath(), "");
    EXPECT_EQ(run({"hotkey", "list"}), ok("ctrl+opt+m\tcom.example.mail\n"));

    // The next app start replaces it, and the tool reaches the app again.
    startServer();
    EXPECT_EQ(run({"ping"}), ok("ok\n"));
    EXPECT_EQ(run({"hotkey", "list"}), ok("No hotkeys yet.\n"));  // the app's own document
}

}  // namespace
}  // namespace qb::test
