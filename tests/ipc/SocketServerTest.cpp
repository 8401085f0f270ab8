#include "ipc/SocketServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "IPCTestSupport.h"
#include "core/base/QuillbayError.h"
#include "core/paths/QuillbayPaths.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCError.h"
#include "ipc/SocketLine.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

IPCError readError(int fd, double timeout) {
    try {
        SocketLine::readLine(fd, timeout);
    } catch (const IPCFailure& failure) {
        return failure.error;
    }
    ADD_FAILURE() << "a line was read";
    return IPCError::unavailable;
}

std::string startError(SocketServer& server) {
    try {
        server.start();
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "conflict");
        return error.message;
    }
    return "started";
}

class SocketServerTest : public ::testing::Test {
protected:
    // Answers every request with its first argument as the message; "boom" throws.
    RPCResponse answer(const Arguments& arguments) {
        const std::lock_guard guard(mutex);
        calls.push_back(arguments);
        const std::string first = arguments.empty() ? "" : arguments.front();
        if (first == "boom") throw std::runtime_error("handler failed");
        return {"handler-id", 0, first, "{}"};
    }
    SocketServer::Handler handler() {
        return [this](const Arguments& arguments) { return answer(arguments); };
    }
    std::vector<Arguments> seen() {
        const std::lock_guard guard(mutex);
        return calls;
    }
    IPCReply ask(const std::string& first, double timeout = 5.0) {
        return IPCClient::request(path, {"ID-" + first, {first}}, timeout);
    }
    IPCReply answered(const std::string& first) { return IPCReply::replied({"ID-" + first, 0, first, "{}"}); }

    test::TempFolder temp;
    std::string path = temp / "run/quillbay.sock";
    std::mutex mutex;
    std::vector<Arguments> calls;
};

TEST_F(SocketServerTest, AnswersWithTheRequestIdAndPrivateModes) {
    SocketServer server(path, [](const Arguments& arguments) {
        EXPECT_EQ(arguments, (Arguments{"tile", "list", "--json"}));
        return RPCResponse{"handler-id", 3, "Not here.", R"({"a":1})"};
    });
    server.start();
    EXPECT_EQ(test::modeOf(temp / "run"), 0700u);
    EXPECT_EQ(test::modeOf(path), 0600u);

    const IPCReply reply = IPCClient::request(path, {"6F1D", {"tile", "list", "--json"}}, 5.0);
    EXPECT_EQ(reply, IPCReply::replied({"6F1D", 3, "Not here.", R"({"a":1})"}));
}

TEST_F(SocketServerTest, ServesOneConnectionAtATime) {
    test::Gate holding;
    test::Gate release;
    SocketServer server(path, [&](const Arguments& arguments) {
        if (arguments == Arguments{"hold"}) {
            holding.open();
            release.wait();
        }
        return RPCResponse{"", 0, arguments.front(), "{}"};
    });
    server.start();

    IPCReply first;
    std::jthread client([&] { first = IPCClient::request(path, {"A", {"hold"}}, 30.0); });
    const test::OpenOnExit opener{release};
    holding.wait();

    const UnixSocket::Descriptor second = test::connectTo(path);
    ASSERT_TRUE(second.valid());
    SocketLine::writeAll(second.get(), RPCCodec::encodeLine(RPCRequest{"B", {"quick"}}));
    // Waits on the real socket: no reply while the first request is still in the handler.
    EXPECT_EQ(readError(second.get(), 0.2), IPCError::timedOut);

    release.open();
    client.join();
    EXPECT_EQ(first, IPCReply::replied({"A", 0, "hold", "{}"}));
    EXPECT_EQ(RPCCodec::decode<RPCResponse>(SocketLine::readLine(second.get(), 30.0)),
              (RPCResponse{"B", 0, "quick", "{}"}));
}

// Requests an asynchronous handler keeps: each answered through its Reply when the test says so.
class HeldReplies {
public:
    SocketServer::AsyncHandler handler() {
        return [this](const Arguments& arguments, const SocketServer::Reply& reply) {
            const std::string first = arguments.empty() ? "" : arguments.front();
            if (first == "quick") return reply({"", 0, "quick", "{}"});
            const std::lock_guard guard(lock_);
            held_.emplace_back(first, reply);
        };
    }
    std::size_t count() {
        const std::lock_guard guard(lock_);
        return held_.size();
    }
    // The replies of the requests whose first argument is `first`, taken out.
    std::vector<SocketServer::Reply> take(const std::string& first) {
        const std::lock_guard guard(lock_);
        std::vector<SocketServer::Reply> taken;
        std::erase_if(held_, [&](auto& entry) {
            if (entry.first != first) return false;
            taken.push_back(entry.second);
            return true;
        });
        return taken;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<std::string, SocketServer::Reply>> held_;
};

// A request the handler keeps holds nobody else up; its answer comes from any thread, once,
// and a request whose reply is dropped unsent is closed without one. A reply that comes after
// the server is gone goes nowhere.
TEST_F(SocketServerTest, AnAsyncHandlerAnswersLaterFromAnyThreadWhileOthersAreServed) {
    HeldReplies held;
    auto server = std::make_unique<SocketServer>(path, held.handler());
    server->start();
    IPCReply kept;
    IPCReply dropped;
    IPCReply late;
    std::jthread keeping([&] { kept = ask("keep", 30.0); });
    std::jthread dropping([&] { dropped = ask("drop", 30.0); });
    std::jthread waiting([&] { late = ask("late", 30.0); });
    ASSERT_TRUE(test::waitUntil([&] { return held.count() == 3; }));

    EXPECT_EQ(ask("quick"), answered("quick"));
    std::thread([reply = held.take("keep").front()] {
        reply({"handler-id", 4, "kept", "{}"});
        reply({"handler-id", 0, "again", "{}"});
    }).join();
    held.take("drop");
    keeping.join();
    dropping.join();
    EXPECT_EQ(kept, IPCReply::replied({"ID-keep", 4, "kept", "{}"}));
    EXPECT_EQ(dropped, IPCReply::deliveredWithoutReply(IPCError::badResponse));
    EXPECT_EQ(ask("quick"), answered("quick"));

    server.reset();
    waiting.join();
    EXPECT_EQ(late, IPCReply::deliveredWithoutReply(IPCError::badResponse));
    held.take("late").front()({"", 0, "too late", "{}"});
}

// However many clients sit on their connections (saying nothing, part of a line, a request the
// handler keeps, a reply they do not read), a quick request is answered at once. Open
// connections stay within the limit: a newcomer takes the place of the client that has been
// sending its line the longest, never of one whose request was read.
TEST_F(SocketServerTest, NoClientHoldsTheSocketFromTheOthers) {
    HeldReplies held;
    const std::string large(1 << 20, 'L');
    SocketServer server(
        path,
        [&held, &large](const Arguments& arguments, const SocketServer::Reply& reply) {
            if (arguments.front() == "large") return reply({"", 0, large, "{}"});
            held.handler()(arguments, reply);
        },
        {.readTimeout = 600, .connections = 64, .replyTimeout = 600});
    server.start();
    const auto connected = [&](const std::string& bytes) {
        std::vector<UnixSocket::Descriptor> client = test::connectWithoutWaiting(path);
        EXPECT_EQ(client.size(), 1u);
        if (!bytes.empty()) SocketLine::writeAll(client.at(0).get(), bytes);
        return std::move(client.at(0));
    };
    std::vector<UnixSocket::Descriptor> idle = test::connectWithoutWaiting(path, 100);
    ASSERT_EQ(idle.size(), 100u);
    std::vector<UnixSocket::Descriptor> others;
    for (int i = 0; i < 8; ++i) others.push_back(connected(R"({"id":"trickle","argu)"));
    for (int i = 0; i < 8; ++i) others.push_back(connected(RPCCodec::encodeLine(RPCRequest{"held", {"held"}})));
    ASSERT_TRUE(test::waitUntil([&] { return held.count() == 8; }));
    for (int i = 0; i < 8; ++i) {
        others.push_back(connected(RPCCodec::encodeLine(RPCRequest{"large", {"large"}})));
        const int reader = others.back().get();
        ASSERT_TRUE(test::waitUntil([&] { return test::bytesWaiting(reader) > 0; }));
    }

    // Long before any of them runs out of time.
    EXPECT_EQ(ask("quick", 20.0), answered("quick"));
    // 124 came before the quick one, and 64 - 1 of them may stay open: the first 61 idle ones went.
    for (std::size_t i = 0; i < idle.size(); ++i) EXPECT_EQ(test::closedByPeer(idle[i].get()), i < 61) << i;
    for (const UnixSocket::Descriptor& other : others) EXPECT_FALSE(test::closedByPeer(other.get()));

    for (SocketServer::Reply& reply : held.take("held")) reply({"", 0, "released", "{}"});
    for (int i = 8; i < 16; ++i) {
        EXPECT_EQ(RPCCodec::decode<RPCResponse>(SocketLine::readLine(others[i].get(), 30.0)),
                  (RPCResponse{"held", 0, "released", "{}"}));
    }
}

// The time to send a whole line counts from the accept: bytes that trickle in do not extend it.
TEST_F(SocketServerTest, AClientTooSlowToSendItsLineIsClosed) {
    SocketServer server(path, handler(), {.readTimeout = 0.5});
    server.start();
    const UnixSocket::Descriptor silent = test::connectTo(path);
    const UnixSocket::Descriptor trickling = test::connectTo(path);
    const std::string line = RPCCodec::encodeLine(RPCRequest{std::string(1000, 't'), {"trickle"}});
    std::size_t sent = 0;
    // A byte each time round, until the server has had enough; a line takes 1,000 rounds.
    EXPECT_TRUE(test::waitUntil([&] {
        if (test::closedByPeer(trickling.get())) return true;
        if (sent < line.size() && ::send(trickling.get(), &line[sent], 1, MSG_NOSIGNAL) == 1) ++sent;
        return false;
    }));
    EXPECT_LT(sent, line.size());
    EXPECT_TRUE(test::waitUntil([&] { return test::closedByPeer(silent.get()); }));
    EXPECT_EQ(ask("ping"), answered("ping"));
    EXPECT_EQ(seen(), (std::vector<Arguments>{{"ping"}}));
}

// A client that stops reading its reply is closed when its time to take it is up, and a stop
// waits for none of them.
TEST_F(SocketServerTest, AClientThatStopsReadingHoldsNeitherTheServerNorItsStop) {
    const std::string large(1 << 20, 'L');
    auto server = std::make_unique<SocketServer>(
        path,
        [&large](const Arguments& arguments, const SocketServer::Reply& reply) {
            reply({"", 0, large, "{}"}, arguments.front() == "brief" ? 0.3 : 600.0);
        },
        SocketServer::Limits{});
    server->start();
    const auto stalled = [&](const std::string& first) {
        UnixSocket::Descriptor client = test::connectTo(path);
        SocketLine::writeAll(client.get(), RPCCodec::encodeLine(RPCRequest{first, {first}}));
        EXPECT_TRUE(test::waitUntil([&] { return test::bytesWaiting(client.get()) > 0; }));
        return client;
    };
    const UnixSocket::Descriptor brief = stalled("brief");
    const UnixSocket::Descriptor patient = stalled("patient");
    EXPECT_TRUE(test::waitUntil([&] { return test::closedByPeer(brief.get()); }));
    EXPECT_FALSE(test::closedByPeer(patient.get()));

    // Stopped and gone, with the loop's thread joined.
    auto released = std::async(std::launch::async, [&] { server.reset(); });
    EXPECT_TRUE(test::waitUntil([&] { return released.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(test::closedByPeer(patient.get()));
}

// A reply longer than the client takes is not sent cut or refused: the client is told why.
TEST_F(SocketServerTest, AReplyOverItsLimitIsToldPlainly) {
    // The message is as long as the number asked for; the line adds the id and the rest.
    SocketServer server(
        path, [](const Arguments& arguments) { return RPCResponse{"", 0, std::string(std::stoul(arguments.front()), 'm'), "{}"}; },
        {.replyLimit = SocketLine::lineLimit});
    server.start();
    const std::size_t around = RPCCodec::encodeLine(RPCResponse{"X", 0, "", "{}"}).size();
    const std::string longest = std::to_string(SocketLine::lineLimit - around);
    EXPECT_EQ(IPCClient::request(path, {"X", {longest}}, 30.0),
              IPCReply::replied({"X", 0, std::string(std::stoul(longest), 'm'), "{}"}));
    const std::string over = std::to_string(SocketLine::lineLimit - around + 1);
    EXPECT_EQ(IPCClient::request(path, {"X", {over}}, 30.0),
              IPCReply::replied({"X", 8, "Quillbay's answer is larger than the 1 MiB it can send.", "{}"}));
}

TEST_F(SocketServerTest, DropsBadRequestsWithoutReplyAndGoesOn) {
    SocketServer server(path, handler(), {0.2, 64});
    server.start();

    const std::size_t bare = RPCCodec::encodeLine(RPCRequest{"", {}}).size() - 1;
    const std::string longest = RPCCodec::encodeLine(RPCRequest{std::string(63 - bare, 'i'), {}});
    const std::string tooLong = RPCCodec::encodeLine(RPCRequest{std::string(64 - bare, 'i'), {}});
    ASSERT_EQ(longest.size(), 64u);

    struct Dropped {
        std::string name;
        std::string bytes;
        IPCError seenByClient;
    };
    const std::vector<Dropped> dropped = {
        {"silent", "", IPCError::badResponse},  // read time-out
        {"unfinished", R"({"id":"a","arguments":[])", IPCError::badResponse},
        {"not JSON", "ping\n", IPCError::badResponse},
        {"wrong shape", R"({"id":"a","arguments":[1]})" "\n", IPCError::badResponse},
        // The server stops reading at the limit; closing with bytes unread resets the connection.
        {"line limit", tooLong, IPCError::unavailable},
    };
    for (const auto& [name, bytes, seenByClient] : dropped) {
        const UnixSocket::Descriptor client = test::connectTo(path);
        ASSERT_TRUE(client.valid()) << name;
        SocketLine::writeAll(client.get(), bytes);
        EXPECT_EQ(readError(client.get(), 30.0), seenByClient) << name;
    }
    EXPECT_TRUE(seen().empty());

    const UnixSocket::Descriptor client = test::connectTo(path);
    SocketLine::writeAll(client.get(), longest);
    EXPECT_EQ(RPCCodec::decode<RPCResponse>(SocketLine::readLine(client.get(), 30.0)).id, std::string(63 - bare, 'i'));
}

TEST_F(SocketServerTest, HandlerThatThrowsClosesOnlyItsConnection) {
    SocketServer server(path, handler());
    server.start();
    EXPECT_EQ(ask("boom"), IPCReply::deliveredWithoutReply(IPCError::badResponse));
    EXPECT_EQ(ask("ping"), answered("ping"));
}

TEST_F(SocketServerTest, ClientTimeOutCountsAsDeliveredAndServerSurvivesTheLateReply) {
    test::Gate release;
    SocketServer server(path, [&](const Arguments& arguments) {
        if (arguments == Arguments{"slow"}) release.wait();
        return RPCResponse{"", 0, arguments.front(), "{}"};
    });
    server.start();
    const test::OpenOnExit opener{release};

    EXPECT_EQ(ask("slow", 0.2), IPCReply::deliveredWithoutReply(IPCError::timedOut));
    // The late reply goes to a closed connection; without MSG_NOSIGNAL it would end the process.
    release.open();
    EXPECT_EQ(ask("ping"), answered("ping"));
}

TEST_F(SocketServerTest, PathOfExactly103BytesWorksAnd104IsRefusedBeforeTouchingTheDisk) {
    const std::string folder = temp / "d";
    const std::string fits = folder + "/" + std::string(103 - folder.size() - 1, 's');
    ASSERT_EQ(fits.size(), 103u);
    SocketServer server(fits, handler());
    server.start();
    EXPECT_EQ(IPCClient::request(fits, {"X", {"ping"}}, 5.0), IPCReply::replied({"X", 0, "ping", "{}"}));

    const std::string other = temp / "e";
    const std::string tooLong = other + "/" + std::string(104 - other.size() - 1, 's');
    ASSERT_EQ(tooLong.size(), 104u);
    SocketServer refused(tooLong, handler());
    try {
        refused.start();
        FAIL() << "started";
    } catch (const IPCFailure& failure) {
        EXPECT_EQ(failure.error, IPCError::pathTooLong);
    }
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(IPCClient::request(tooLong, {"X", {"ping"}}, 5.0), IPCReply::notDelivered(IPCError::pathTooLong));
}

TEST_F(SocketServerTest, BothEndsMeetAtTheFallbackPathOfALongHome) {
    const UserFolders home(temp / std::string(68 - temp.path().size() - 1, 'h'));
    ASSERT_EQ(QuillbayPaths::socketFile(home).size(), 104u);
    const std::string resolved = QuillbayPaths::resolvedSocketFile(home);
    ASSERT_EQ(resolved, QuillbayPaths::fallbackSocketFile(home));

    SocketServer server(resolved, handler());
    server.start();
    EXPECT_EQ(test::modeOf(QuillbayPaths::configDirectory(home)), 0700u);
    EXPECT_EQ(IPCClient::request(QuillbayPaths::resolvedSocketFile(home), {"X", {"ping"}}, 5.0),
              IPCReply::replied({"X", 0, "ping", "{}"}));
}

TEST_F(SocketServerTest, ReplacesAStaleSocketOrRegularFile) {
    fs::create_directories(temp / "run");
    const std::vector<std::string> leftovers = {"socket", "file"};
    for (const std::string& leftover : leftovers) {
        if (leftover == "socket") {
            // Bound and closed: the file of an app that quit without removing it.
            const UnixSocket::Descriptor old = UnixSocket::openStream();
            const UnixSocket::Address address = UnixSocket::address(path);
            ASSERT_EQ(::bind(old.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length), 0);
        } else {
            std::ofstream(path) << "old";
        }
        ASSERT_EQ(IPCClient::request(path, {"X", {"ping"}}, 5.0), IPCReply::notDelivered(IPCError::unavailable));

        SocketServer server(path, handler());
        server.start();
        EXPECT_EQ(test::modeOf(path), 0600u) << leftover;
        EXPECT_EQ(ask("ping"), answered("ping")) << leftover;
        server.stop();
    }
}

TEST_F(SocketServerTest, LiveInstanceKeepsItsSocket) {
    SocketServer live(path, handler());
    live.start();

    SocketServer second(path, handler());
    EXPECT_EQ(startError(second), "Another Quillbay is already listening on " + path + ".");
    second.stop();  // never started: must not remove the live instance's file
    EXPECT_EQ(startError(live), "The control socket is already listening on " + path + ".");

    EXPECT_EQ(ask("ping"), answered("ping"));
    EXPECT_EQ(seen(), (std::vector<Arguments>{{"ping"}}));
}

TEST_F(SocketServerTest, LeavesAFolderOrLinkAtThePathAlone) {
    fs::create_directories(path);
    std::ofstream(path + "/keep") << "data";
    SocketServer server(path, handler());
    EXPECT_EQ(startError(server), "Could not start the control socket: " + path + " is a folder.");
    EXPECT_TRUE(fs::is_regular_file(path + "/keep"));

    const std::string link = temp / "run/link.sock";
    const std::string target = temp / "target";
    std::ofstream(target) << "data";
    fs::create_symlink(target, link);
    SocketServer linked(link, handler());
    EXPECT_EQ(startError(linked), "Could not start the control socket: " + link + " is not a socket or a regular file.");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_regular_file(target));
}

TEST_F(SocketServerTest, StopRemovesTheFileAndAllowsARestart) {
    SocketServer server(path, handler());
    server.start();
    server.stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(ask("ping"), IPCReply::notDelivered(IPCError::unavailable));

    server.start();
    EXPECT_EQ(ask("again"), answered("again"));
}

TEST_F(SocketServerTest, ReleasedServerLeavesAFileThatRefusesConnections) {
    {
        SocketServer server(path, handler());
        server.start();
    }
    EXPECT_TRUE(fs::is_socket(path));
    EXPECT_EQ(ask("ping"), IPCReply::notDelivered(IPCError::unavailable));

    SocketServer next(path, handler());
    next.start();
    EXPECT_EQ(ask("ping"), answered("ping"));
}

// Runs `body` in a child process as the unprivileged user "nobody"; returns its exit status.
template <class Body>
int runAsNobody(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SocketServerTest, ClosesConnectionsFromAnotherUserWithoutReply) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    SocketServer server(path, handler());
    server.start();
    const std::string line = RPCCodec::encodeLine(RPCRequest{"X", {"ping"}});
    // 1: cannot connect; 0: connected, sent, and the server closed without a byte; 2: a reply.
    auto otherUser = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const UnixSocket::Address address = UnixSocket::address(path);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) return 1;
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) return 0;  // already closed by the server
        char byte = 0;
        return ::recv(fd, &byte, 1, 0) == 1 ? 2 : 0;  // a reset (request left unread) is no reply either
    };

    // The private folder and socket modes keep other users out altogether.
    EXPECT_EQ(runAsNobody(otherUser), 1);

    fs::permissions(temp.path(), fs::perms::all);
    fs::permissions(temp / "run", fs::perms::all);
    fs::permissions(path, fs::perms::all);
    EXPECT_EQ(runAsNobody(otherUser), 0);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(ask("ping"), answered("ping"));
}

}  // namespace
}  // namespace qb
