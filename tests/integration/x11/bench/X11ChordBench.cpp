// Times a window move on the private X server two ways: a chord typed with XTEST through the
// whole engine (hot key, dispatch, window write; animation off) until the window's frame is
// at its target, and `wmctrl -i -r <window> -e ...` run as a program until the same. Prints
// the medians and their ratio. Not a test; bench/x11-chord-bench.sh runs it.
//
//   qb_x11_chord_bench [ROUNDS]     (default 60)
#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "core/tile/DisplayShift.h"
#include "platform/ports/AxNames.h"
#include "platform/x11/X11Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using qb::Frame;
using qb::x11it::EngineRig;
using qb::x11it::RigClient;

std::string number(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    return std::string(text, end);
}

std::string integer(long value) {
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Spins the loop (no timer granularity) until the window's outer frame is at `target`
// within a pixel; the elapsed milliseconds since `start`, or -1 after five seconds.
double waitLanded(EngineRig& rig, const RigClient& client, const Frame& target, Clock::time_point start) {
    while (Clock::now() - start < std::chrono::seconds(5)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        auto frame = rig.frameOf(client);
        if (frame && qb::x11it::near(*frame, target)) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    return -1;
}

struct Stats {
    double median = 0, mean = 0, p90 = 0;
};

Stats stats(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Stats s;
    if (values.empty()) return s;
    s.median = values[values.size() / 2];
    s.p90 = values[values.size() * 9 / 10];
    for (double v : values) s.mean += v;
    s.mean /= static_cast<double>(values.size());
    return s;
}

void print(const char* name, const Stats& s, std::size_t n) {
    std::printf("%-28s n=%zu  median %s ms  mean %s ms  p90 %s ms\n", name, n, number(s.median).c_str(),
                number(s.mean).c_str(), number(s.p90).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 60;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), rounds);

    std::string whyNot;
    auto* server = EngineRig::server(whyNot);
    if (!server) {
        std::fprintf(stderr, "no X test server: %s\n", whyNot.c_str());
        return 1;
    }
    EngineRig rig(*server);
    RigClient* window = rig.openClient({"--title", "Bench", "--geometry", "400x300+100+100"});
    if (!window) {
        std::fprintf(stderr, "the bench window did not open\n");
        return 1;
    }
    qb::QuillbayConfig config;
    config.general.animateTiles = false;
    rig.start(config);
    if (!rig.activate(*window)) {
        std::fprintf(stderr, "the bench window did not take the focus\n");
        return 1;
    }
    const std::vector<Frame> areas{rig.usableArea(1), rig.usableArea(2)};

    // The chord: next display, back and forth between the two monitors.
    std::vector<double> chord, typing;
    for (int i = 0; i < rounds; ++i) {
        const Frame target = qb::displayMove(*rig.frameOf(*window), areas, 1, 0).frame;
        const auto start = Clock::now();
        rig.chord("ctrl+opt+cmd+rightbracket");
        // Eight XTEST events, each confirmed by a round trip: part of the chord's time.
        typing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const double ms = waitLanded(rig, *window, target, start);
        if (ms < 0) {
            std::fprintf(stderr, "chord round %d never landed\n", i);
            return 1;
        }
        chord.push_back(ms);
    }

    // wmctrl: the same targets; -e takes the outer corner and the client's size.
    std::vector<double> wmctrl;
    const std::string id = integer(static_cast<long>(window->window));
    for (int i = 0; i < rounds; ++i) {
        const Frame target = qb::displayMove(*rig.frameOf(*window), areas, 1, 0).frame;
        auto info = qb::x11::X11Window::read(rig.connection(), window->window);
        if (!info) return 1;
        const long width = static_cast<long>(target.width) - info->extents.left - info->extents.right;
        const long height = static_cast<long>(target.height) - info->extents.top - info->extents.bottom;
        const std::string geometry = "0," + integer(static_cast<long>(target.x)) + "," +
                                     integer(static_cast<long>(target.y)) + "," + integer(width) + "," + integer(height);
        const auto start = Clock::now();
        qb::x11test::ChildProcess run({"wmctrl", "-i", "-r", id, "-e", geometry}, {server->displayEnvironment()});
        const Frame landedAt{target.x, target.y, static_cast<double>(static_cast<long>(target.width)),
                             static_cast<double>(static_cast<long>(target.height))};
        const double ms = waitLanded(rig, *window, landedAt, start);
        if (ms < 0) {
            std::fprintf(stderr, "wmctrl round %d never landed (is wmctrl installed?)\n", i);
            return 1;
        }
        wmctrl.push_back(ms);
        run.waitForExit(5000);
    }

    // The floor: the backend's own position and size writes, no keys and no engine.
    std::vector<double> direct;
    for (int i = 0; i < rounds; ++i) {
        const Frame target = qb::displayMove(*rig.frameOf(*window), areas, 1, 0).frame;
        const auto start = Clock::now();
        auto& access = rig.ports().accessibility;
        access.setAttribute(window->element(), qb::port::ax::position, qb::port::AxValue{qb::port::Point{target.x, target.y}});
        access.setAttribute(window->element(), qb::port::ax::size,
                            qb::port::AxValue{qb::port::Size{target.width, target.height}});
        const double ms = waitLanded(rig, *window, target, start);
        if (ms < 0) {
            std::fprintf(stderr, "direct round %d never landed\n", i);
            return 1;
        }
        direct.push_back(ms);
    }

    const Stats c = stats(chord), w = stats(wmctrl), d = stats(direct);
    print("chord (XTEST -> engine)", c, chord.size());
    print("  of which typing the chord", stats(typing), typing.size());
    print("wmctrl -r -e (process)", w, wmctrl.size());
    print("backend write (no engine)", d, direct.size());
    std::printf("ratio chord/wmctrl (medians): %s\n", number(w.median > 0 ? c.median / w.median : 0).c_str());
    return 0;
}
