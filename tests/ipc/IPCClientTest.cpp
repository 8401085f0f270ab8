/*
 * Runs IPCClient::request against servers that are missing, stale, too busy, deaf, wrong in their
 * answer or owned by another user, and compares the whole reply. The outcomes separate a request
 * that did not leave whole (notDelivered) from one that did but got no usable answer
 * (deliveredWithoutReply) and one that was answered (replied). The servers are raw sockets,
 * answered by a thread or a forked child where needed, and listen before the client connects.
 */
#include "ipc/IPCClient.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "IPCTestSupport.h"
#include "StalledServer.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/SocketLine.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

const RPCRequest ping{"5A0B", {"ping", "--json"}};

TEST(IPCClient, NothingIsDeliveredWithoutAListener) {
    test::TempFolder temp;
    const std::string stale = temp / "stale.sock";
    {
        // Closing the descriptor at the end of the block leaves the socket file behind with nobody
        // listening, so a connect finds the path but is refused.
        const UnixSocket::Descriptor old = UnixSocket::openStream();
        const UnixSocket::Address address = UnixSocket::address(stale);
        ASSERT_EQ(::bind(old.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length), 0);
    }
    // The 120-character name alone is over the 103 bytes a socket path may have, hence pathTooLong
    // instead of unavailable.
    const std::vector<std::pair<std::string, IPCReply>> cases = {
        {temp / "missing.sock", IPCReply::notDelivered(IPCError::unavailable)},
        {stale, IPCReply::notDelivered(IPCError::unavailable)},
        {"", IPCReply::notDelivered(IPCError::unavailable)},
        {temp / std::string(120, 'x'), IPCReply::notDelivered(IPCError::pathTooLong)},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(IPCClient::request(path, ping, 1.0), expected) << path;
}

// A one-shot server that records the request line and answers with `reply` verbatim.
TEST(IPCClient, JudgesTheReplyLine) {
    const std::string good = RPCCodec::encodeLine(RPCResponse{"5A0B", 0, "ok", "\"ok\""});
    // The request has been sent whole before these answers come, so even a bad one counts as
    // delivered. An exitCode of "0" as a string is refused where the number 0 is accepted.
    const std::vector<std::pair<std::string, IPCReply>> cases = {
        {good, IPCReply::replied({"5A0B", 0, "ok", "\"ok\""})},
        {good + "trailing bytes are never read", IPCReply::replied({"5A0B", 0, "ok", "\"ok\""})},
        {good.substr(0, good.size() - 1), IPCReply::deliveredWithoutReply(IPCError::badResponse)},  // closed early
        {"ok\n", IPCReply::deliveredWithoutReply(IPCError::badResponse)},
        {R"({"id":"5A0B","exitCode":"0","message":"","payload":""})" "\n",
         IPCReply::deliveredWithoutReply(IPCError::badResponse)},
        {"", IPCReply::deliveredWithoutReply(IPCError::badResponse)},
    };
    for (const auto& [reply, expected] : cases) {
        test::TempFolder temp;
        const std::string path = temp / "fake.sock";
        const UnixSocket::Descriptor listener = test::listenAt(path);
        std::string received;
        std::thread server([&] {
            const UnixSocket::Descriptor connection(::accept(listener.get(), nullptr, nullptr));
            received = SocketLine::readLine(connection.get(), 30.0);
            SocketLine::writeAll(connection.get(), reply);
        });
        EXPECT_EQ(IPCClient::request(path, ping, 30.0), expected) << reply;
        // Joined before received is read, because the server thread writes it; readLine strips the
        // newline that the next check puts back.
        server.join();
        EXPECT_EQ(received + "\n", RPCCodec::encodeLine(ping));
    }
}

TEST(IPCClient, TheTimeOutCoversConnectingAndSending) {
    // A server whose connection queue is full: connecting would wait until it has room.
    {
        test::TempFolder temp;
        const std::string path = temp / "busy.sock";
        const UnixSocket::Descriptor listener = test::listenAt(path);
        const auto queued = test::fillConnectionQueue(path);
        const test::Watchdog watchdog(listener.get(), std::chrono::seconds(20));
        EXPECT_EQ(IPCClient::request(path, ping, 0.2), IPCReply::notDelivered(IPCError::timedOut));
    }
    // A server that accepts and never reads: a long request cannot leave whole.
    {
        test::TempFolder temp;
        const std::string path = temp / "deaf.sock";
        const UnixSocket::Descriptor listener = test::listenAt(path);
        std::promise<void> finished;
        std::thread server([&listener, done = finished.get_future()] {
            const UnixSocket::Descriptor accepted(::accept(listener.get(), nullptr, nullptr));
            // Closing lets a client stuck in its send fail instead of hanging the test.
            done.wait_for(std::chrono::seconds(20));
        });
        // 900,000 bytes are more than a Unix socket normally buffers, so the send stalls partway.
        // Some bytes have left by then, yet this is notDelivered: the end of the line never did.
        const RPCRequest large{"5A0B", {"app", "add", std::string(900'000, 'x')}};
        const IPCReply reply = IPCClient::request(path, large, 0.2);
        // Set only after the request has returned, so the server's closing cannot be what ended
        // it; without this the join could take 20 seconds.
        finished.set_value();
        server.join();
        EXPECT_EQ(reply, IPCReply::notDelivered(IPCError::timedOut));
    }
}

TEST(IPCClient, SendsNothingToAServerOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    test::TempFolder temp;
    // mkdtemp makes the folder 0700, which would keep the child from creating its socket after
    // giving up root.
    fs::permissions(temp.path(), fs::perms::all);
    const std::string path = temp / "other.sock";
    const UnixSocket::Address address = UnixSocket::address(path);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here: the parent process has other threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 || ::listen(fd, 1) != 0) {
            ::_exit(101);
        }
        const char signal = 'r';
        if (::write(ready[1], &signal, 1) != 1) ::_exit(102);
        const int connection = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        ssize_t total = 0;
        // Reads until the client closes: exit status 0 means no byte came, 1 that some did, 100 to
        // 102 that the child's set-up failed.
        for (ssize_t count; (count = ::read(connection, buffer, sizeof buffer)) > 0;) total += count;
        ::_exit(total == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    char signal = 0;
    // With the parent's own write end closed, a child that dies early makes this read return 0
    // instead of blocking for good.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);

    // The child is listening by now, so unavailable comes from the client turning down the peer's
    // user.
    EXPECT_EQ(IPCClient::request(path, ping, 5.0), IPCReply::notDelivered(IPCError::unavailable));
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's server received bytes";
}

}  // namespace
}  // namespace qb
