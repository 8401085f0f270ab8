// The X11 backend's cost on the private X server with N client windows (10 and 50 unless
// given): X requests and time of one census at rest and after one window moved, of one window
// listing; chord to windows at target for a focus-direction chord, a numbered layout and the
// display-move chord (which lists no windows), animation off; and the idle share of one core
// of the app and of the X server over a span of the census's rhythm. Requests are counted
// from the sequence numbers of every connection the backend reads on. Not a test;
// bench/x11-census-bench.sh runs it.
//
//   qb_x11_census_bench [IDLE_SECONDS] [N...]     (defaults: 60, then 10 and 50)
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "EngineRig.h"
#include "core/tile/DisplayShift.h"
#include "core/tile/LayoutKind.h"
#include "core/tile/TileGeometry.h"
#include "engine/AccessibilityClient.h"
#include "platform/x11/X11Elements.h"
#include "platform/x11/X11Window.h"
#if __has_include("platform/x11/X11WindowCache.h")
#include "platform/x11/X11WindowCache.h"
#define QB_BENCH_WINDOW_CACHE 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
using qb::Frame;
using qb::x11it::EngineRig;
using qb::x11it::RigClient;

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The sequence number of a no-op request: requests sent between two marks are the difference
// less one.
std::uint32_t mark(qb::x11::X11Connection& connection) { return xcb_no_operation(connection.xcb()).sequence; }

// Every connection the backend reads windows on.
struct RequestCounter {
    std::vector<qb::x11::X11Connection*> connections;
    std::vector<std::uint32_t> marks;

    explicit RequestCounter(EngineRig& rig) {
        connections.push_back(&rig.connection());
#ifdef QB_BENCH_WINDOW_CACHE
        connections.push_back(&rig.connection().windows().connection());
#endif
    }
    void start() {
        marks.clear();
        for (auto* c : connections) marks.push_back(mark(*c));
    }
    long stop() {
        long total = 0;
        for (std::size_t i = 0; i < connections.size(); ++i) total += static_cast<long>(mark(*connections[i]) - marks[i]) - 1;
        return total;
    }
};

// CPU seconds (user + system) of a process from /proc.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) ticks += std::stod(field);
        if (index == 15) break;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The pid of the Xvfb serving `display`, found by its command line.
pid_t serverPid(const std::string& display) {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        std::ifstream in(process.path() / "cmdline");
        if (!in) continue;
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> words;
        std::string word;
        for (char c : line) {
            if (c == '\0') {
                words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (words.size() < 2 || words[0].find("Xvfb") == std::string::npos) continue;
        if (std::find(words.begin(), words.end(), display) != words.end()) return pid;
    }
    return -1;
}

// Spins the loop until the condition holds; the milliseconds since `start`, or -1 after 5 s.
double waitFor(const std::function<bool()>& condition, Clock::time_point start) {
    while (Clock::now() - start < std::chrono::seconds(5)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (condition()) return msSince(start);
    }
    return -1;
}

bool sameFrames(std::vector<Frame> a, std::vector<Frame> b) {
    auto order = [](const Frame& x, const Frame& y) { return std::tie(x.x, x.y, x.width, x.height) < std::tie(y.x, y.y, y.width, y.height); };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!qb::x11it::near(a[i], b[i])) return false;
    }
    return true;
}

int run(qb::x11test::X11TestServer& server, int windows, int idleSeconds) {
    EngineRig rig(server);
    const std::string number = std::to_string(windows);
    // Two windows side by side on the left display; the others on the right one, cascaded.
    // Every client carries WM_CLASS, as toolkit windows do.
    RigClient* left = rig.openClient({"--title", "Left", "--class", "left,Left", "--bundle-id", "com.bench.left",
                                      "--geometry", "400x300+60+100"});
    RigClient* right = rig.openClient({"--title", "Right", "--class", "right,Right", "--bundle-id", "com.bench.right",
                                       "--geometry", "400x300+600+100"});
    if (!left || !right) return 1;
    for (int i = 2; i < windows; ++i) {
        const int x = 1300 + (i * 13) % 500, y = 40 + (i * 11) % 300;
        const std::string geometry = "300x200+" + std::to_string(x) + "+" + std::to_string(y);
        const std::string name = "app" + std::to_string(i);
        if (!rig.openClient({"--title", "Window " + std::to_string(i), "--class", name + "," + name, "--bundle-id",
                             "com.bench." + name, "--geometry", geometry})) {
            std::fprintf(stderr, "window %d did not open\n", i);
            return 1;
        }
    }
    qb::QuillbayConfig config;
    config.general.animateTiles = false;
    qb::AppModel& model = rig.start(config);
    if (!rig.activate(*right)) return 1;
    rig.settle();
    model.census();

    RequestCounter counter(rig);
    std::printf("\n== %d client windows ==\n", windows);

    // Censuses at rest.
    std::vector<double> restMs, restRequests;
    for (int i = 0; i < 20; ++i) {
        counter.start();
        const auto start = Clock::now();
        model.census();
        restMs.push_back(msSince(start));
        restRequests.push_back(static_cast<double>(counter.stop()));
    }
    // One census after one window moved.
    const Frame area = rig.usableArea(2);
    std::vector<double> movedRequests, movedMs;
    qb::AccessibilityClient access(rig.ports());
    for (int i = 0; i < 5; ++i) {
        auto clients = access.windows();
        const Frame target{area.x + 20.0 * (i + 1), area.y + 30, 300, 200};
        // Any window of the right display.
        RigClient probe;
        for (const auto& w : clients) {
            if (w.bundleIdentifier != "com.bench.left" && w.bundleIdentifier != "com.bench.right") {
                probe.window = static_cast<xcb_window_t>(qb::x11::X11Elements::idOf(w.element));
                break;
            }
        }
        if (probe.window == XCB_NONE || !rig.placeAt(probe, target)) break;
        rig.settle();
        counter.start();
        const auto start = Clock::now();
        model.census();
        movedMs.push_back(msSince(start));
        movedRequests.push_back(static_cast<double>(counter.stop()));
    }
    // One listing at rest, as every chord that lists windows does.
    std::vector<double> listMs, listRequests;
    for (int i = 0; i < 20; ++i) {
        counter.start();
        const auto start = Clock::now();
        const auto listed = access.windows();
        listMs.push_back(msSince(start));
        listRequests.push_back(static_cast<double>(counter.stop()));
        if (static_cast<int>(listed.size()) != windows) {
            std::fprintf(stderr, "listed %zu windows, expected %d\n", listed.size(), windows);
            return 1;
        }
    }
    std::printf("census at rest            requests %7.0f   median %8.3f ms\n", median(restRequests), median(restMs));
    std::printf("census, one window moved  requests %7.0f   median %8.3f ms\n", median(movedRequests), median(movedMs));
    std::printf("window listing at rest    requests %7.0f   median %8.3f ms\n", median(listRequests), median(listMs));

    // Focus direction: back and forth between the two windows of the left display.
    std::vector<double> focus;
    for (int i = 0; i < 30; ++i) {
        const bool toLeft = i % 2 == 0;
        const RigClient& target = toLeft ? *left : *right;
        const auto start = Clock::now();
        rig.chord(toLeft ? "ctrl+opt+cmd+left" : "ctrl+opt+cmd+right");
        const double ms = waitFor([&] { return rig.isActive(target); }, start);
        if (ms < 0) {
            std::fprintf(stderr, "focus round %d never arrived\n", i);
            return 1;
        }
        focus.push_back(ms);
    }
    // Numbered layouts 1 and 2 in turn on the main (left) display.
    std::vector<double> layout;
    const Frame main = rig.usableArea(1);
    for (int i = 0; i < 20; ++i) {
        const int layoutNumber = 1 + i % 2;
        const auto kind = qb::layoutKind(layoutNumber);
        if (!kind) return 1;
        const std::vector<Frame> targets = qb::framesForLayout(*kind, 2, main, 0);
        const auto start = Clock::now();
        rig.chord("ctrl+opt+cmd+" + std::to_string(layoutNumber));
        const double ms = waitFor([&] {
            auto a = rig.frameOf(*left);
            auto b = rig.frameOf(*right);
            return a && b && sameFrames({*a, *b}, targets);
        }, start);
        if (ms < 0) {
            std::fprintf(stderr, "layout round %d never landed\n", i);
            return 1;
        }
        layout.push_back(ms);
    }
    // Display move of the focused window, back and forth.
    std::vector<double> display;
    rig.activate(*right);
    const std::vector<Frame> areas{rig.usableArea(1), rig.usableArea(2)};
    for (int i = 0; i < 20; ++i) {
        const Frame target = qb::displayMove(*rig.frameOf(*right), areas, 1, 0).frame;
        const auto start = Clock::now();
        rig.chord("ctrl+opt+cmd+rightbracket");
        const double ms = waitFor([&] {
            auto now = rig.frameOf(*right);
            return now && qb::x11it::near(*now, target);
        }, start);
        if (ms < 0) {
            std::fprintf(stderr, "display round %d never landed\n", i);
            return 1;
        }
        display.push_back(ms);
    }
    const double d = median(display);
    std::printf("focus-direction chord     median %8.3f ms   (%.2fx display move)\n", median(focus), median(focus) / d);
    std::printf("numbered layout chord     median %8.3f ms   (%.2fx display move)\n", median(layout), median(layout) / d);
    std::printf("display-move chord        median %8.3f ms\n", d);

    // Idle: the loop runs (census timer and all) with nothing happening.
    if (idleSeconds > 0) {
        const pid_t xvfb = serverPid(server.display());
        const double appBefore = ownCpuSeconds();
        const double serverBefore = xvfb > 0 ? cpuSecondsOf(xvfb) : 0;
        QEventLoop idle;
        QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        const double app = (ownCpuSeconds() - appBefore) / idleSeconds * 100;
        const double serverShare = xvfb > 0 ? (cpuSecondsOf(xvfb) - serverBefore) / idleSeconds * 100 : -1;
        std::printf("idle %ds: app %.3f %% of a core, X server %.3f %%, together %.3f %%\n", idleSeconds, app,
                    serverShare, app + serverShare);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int idleSeconds = 60;
    std::vector<int> counts;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), idleSeconds);
    for (int i = 2; i < argc; ++i) {
        int n = 0;
        std::from_chars(argv[i], argv[i] + std::char_traits<char>::length(argv[i]), n);
        if (n >= 2) counts.push_back(n);
    }
    if (counts.empty()) counts = {10, 50};

    std::string whyNot;
    auto* server = EngineRig::server(whyNot);
    if (!server) {
        std::fprintf(stderr, "no X test server: %s\n", whyNot.c_str());
        return 1;
    }
#ifdef QB_BENCH_WINDOW_CACHE
    std::printf("backend with the window cache\n");
#else
    std::printf("backend without a window cache\n");
#endif
    for (int n : counts) {
        if (int status = run(*server, n, idleSeconds)) return status;
    }
    return 0;
}
