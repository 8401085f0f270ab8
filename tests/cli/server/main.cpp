// quillbay-test-server <socket-path> <home>: serves the control socket with the stand-in app
// until SIGINT or SIGTERM, then removes the socket file. For benchmarks of the tool.
#include <csignal>
#include <cstdio>
#include <exception>

#include "cli/StandInApp.h"
#include "ipc/SocketServer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: quillbay-test-server <socket-path> <home>\n", stderr);
        return 1;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server thread starts, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qb::test::StandInApp app(argv[2]);
    qb::SocketServer server(argv[1], [&](const std::vector<std::string>& arguments) { return app.handle(arguments); });
    try {
        server.start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Could not listen on %s: %s\n", argv[1], error.what());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
