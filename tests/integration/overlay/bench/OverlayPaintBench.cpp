// The arrange layer's cost on the private X server: from the chord's key release (XTEST) to the
// first paint of the panel card, cold (the first show after start) and warm (reused), and on until
// every ring is shown; the card's paint alone; and the CPU this process spends per 0.6-second
// panel refresh with N windows ringed, as the CPU with the layer on less the CPU with it off over the same time. Not a test;
// bench/overlay-bench.sh runs it.
//
//   qb_overlay_paint_bench [ROUNDS] [WINDOWS] [headless|unprepared]     (defaults 30 and 10)
//
// The panel's window is made ahead on an idle turn after start, as the app does; "unprepared"
// leaves that out, so the cold case makes it on the chord. "headless" is the baseline: the same
// controller and server with the overlay surfaces that draw nothing, so the time until the
// panel is shown and the CPU per refresh are the engine's own. The first chord comes half a
// second after start in every mode.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "platform/linux/HeadlessOverlays.h"
#include "engine/TileOverlay.h"
#include "ui/overlay/QtOverlays.h"

namespace {

using Clock = std::chrono::steady_clock;
using qb::x11it::EngineRig;
using qb::x11it::RigClient;

double ms(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Notes the first paint of the panel card after it is armed.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The panel's window: the one whose direct child is the card (the views have no meta
        // object of their own, so findChild would take any widget for one).
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            for (QObject* child : watched->children()) {
                if (armed && dynamic_cast<qb::ui::TileHud*>(child)) shownAt = Clock::now();
                if (dynamic_cast<qb::ui::RingView*>(child) && ++ringsShown == ringsWanted) ringsAt = Clock::now();
            }
        }
        if (armed && event->type() == QEvent::Paint && dynamic_cast<qb::ui::TileHud*>(watched)) {
            armed = false;
            paintedAt = Clock::now();
        }
        return false;
    }
    bool armed = false;
    Clock::time_point shownAt, paintedAt;
    int ringsShown = 0, ringsWanted = 0;
    Clock::time_point ringsAt;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double p90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 9 / 10];
}

// Runs the loop idly (sleeping between events) for `milliseconds`.
void idle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::string whyNot;
    auto* server = EngineRig::server(whyNot);
    if (!server) {
        std::fprintf(stderr, "no X test server: %s\n", whyNot.c_str());
        return 1;
    }
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    int rounds = 30, windows = 10;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), rounds);
    if (argc > 2) std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), windows);
    const bool headless = argc > 3 && std::string(argv[3]) == "headless";
    const bool unprepared = argc > 3 && std::string(argv[3]) == "unprepared";

    std::unique_ptr<qb::ui::QtOverlays> qt;
    {
        EngineRig::OverlayMaker maker;
        if (!headless) {
            maker = [&qt](qb::linux_desktop::LinuxDesktop& desktop) {
                qt = std::make_unique<qb::ui::QtOverlays>(desktop.x11().screens());
                return qt.get();
            };
        }
        // What the controller's listeners write lives longer than the rig, whose end still runs
        // the loop with the controller listening.
        PaintWatch watch;
        Clock::time_point layerOnAt, subtitleAt;
        bool subtitleArmed = false;
        EngineRig rig(*server, maker);
        const auto headlessPanelShown = [&rig] {
            for (const auto& s : rig.desktop().overlays().live()) {
                if (s.kind == qb::port::SurfaceKind::panel && s.visible) return true;
            }
            return false;
        };
        std::vector<RigClient*> clients;
        for (int i = 0; i < windows; ++i) {
            const std::string geometry = "300x200+" + std::to_string(40 + (i % 5) * 240) + "+" + std::to_string(60 + (i / 5) * 260);
            RigClient* c = rig.openClient({"--title", "Bench " + std::to_string(i), "--geometry", geometry});
            if (!c) {
                std::fprintf(stderr, "window %d did not open\n", i);
                return 1;
            }
            clients.push_back(c);
        }
        qb::QuillbayConfig config;
        config.general.animateTiles = false;
        qb::AppModel& model = rig.start(config);
        if (qt) qt->bind(model.overlay());
        if (qt && !unprepared) QTimer::singleShot(0, &app, [&qt] { qt->preparePanel(); });
        if (!rig.activate(*clients.front())) return 1;
        idle(500);
        app.installEventFilter(&watch);
        model.overlay().subscribe([&] {
            if (subtitleArmed && !model.overlay().subtitle().empty()) {
                subtitleArmed = false;
                subtitleAt = Clock::now();
            }
        });
        model.subscribe([&] {
            if (model.arrangeLayer() && watch.armed) layerOnAt = Clock::now();
        });

        std::vector<double> toPaint, toShow, toLayer, toSubtitle, toRings;
        watch.ringsWanted = std::min(windows, static_cast<int>(qb::TileOverlay::maxRings));
        double cold = -1, coldShown = -1;
        for (int i = 0; i < rounds; ++i) {
            rig.pressChord("ctrl+opt+cmd+space");
            watch.armed = true;
            watch.ringsShown = 0;
            subtitleArmed = true;
            const auto start = Clock::now();
            rig.releaseChord("ctrl+opt+cmd+space");
            if (headless && rig.waitUntil(headlessPanelShown, 5000)) {
                watch.armed = false;
                watch.shownAt = watch.paintedAt = Clock::now();
            }
            if (!rig.waitUntil([&] { return !watch.armed; }, 5000)) {
                std::fprintf(stderr, "round %d: the panel never painted\n", i);
                return 1;
            }
            // Headless surfaces have no windows to count: their rings come with the panel.
            if (!headless && !rig.waitUntil([&] { return watch.ringsShown >= watch.ringsWanted; }, 5000)) {
                std::fprintf(stderr, "round %d: the rings never showed\n", i);
                return 1;
            }
            (i == 0 ? cold : toPaint.emplace_back()) = ms(start, watch.paintedAt);
            if (i == 0) coldShown = ms(start, watch.shownAt);
            if (i > 0 && !headless) toRings.push_back(ms(start, watch.ringsAt));
            if (i > 0) toShow.push_back(ms(start, watch.shownAt));
            if (i > 0) toLayer.push_back(ms(start, layerOnAt));
            if (i > 0) toSubtitle.push_back(ms(start, subtitleAt));
            rig.chord("ctrl+opt+cmd+space");
            if (!rig.waitUntil([&] { return !model.arrangeLayer(); })) return 1;
            idle(150);  // each round starts from a quiet desktop
        }

        // The card's paint alone, into an image of its size.
        std::vector<double> paint;
        for (const auto& live : qt ? qt->live() : std::vector<qb::ui::QtOverlays::Live>{}) {
            if (live.kind != qb::port::SurfaceKind::panel) continue;
            QImage image(live.view->size(), QImage::Format_ARGB32_Premultiplied);
            for (int i = 0; i < 50; ++i) {
                const auto start = Clock::now();
                live.view->render(&image);
                paint.push_back(ms(start, Clock::now()));
            }
        }

        // CPU per refresh: ten refresh periods with the layer on, against ten with it off.
        const int periods = 10, periodMs = 600;
        rig.chord("ctrl+opt+cmd+space");
        if (!rig.waitUntil([&] { return model.arrangeLayer(); })) return 1;
        idle(1200);
        double before = cpuSeconds();
        idle(periods * periodMs);
        const double on = cpuSeconds() - before;
        rig.chord("ctrl+opt+cmd+space");
        if (!rig.waitUntil([&] { return !model.arrangeLayer(); })) return 1;
        idle(1200);
        before = cpuSeconds();
        idle(periods * periodMs);
        const double off = cpuSeconds() - before;

        std::printf("%s, windows ringed: %d\n",
                    headless ? "headless surfaces (baseline)" : unprepared ? "real windows, panel made on first use" : "real windows, panel made ahead",
                    windows);
        std::printf("chord release -> first paint, cold (first show after start): %.2f ms  (shown at %.2f ms)\n", cold, coldShown);
        std::printf("chord release -> first paint, warm: n=%zu median %.2f ms  p90 %.2f ms   (goal: one frame, 16.7 ms)\n",
                    toPaint.size(), median(toPaint), p90(toPaint));
        std::printf("  of which until the controller turned the layer on: median %.2f ms\n", median(toLayer));
        std::printf("  of which until the panel named the focused window: median %.2f ms\n", median(toSubtitle));
        std::printf("  of which until the panel is shown: median %.2f ms\n", median(toShow));
        if (!headless) std::printf("then until every ring is shown (the layer's keys grabbed before): median %.2f ms  p90 %.2f ms\n", median(toRings), p90(toRings));
        std::printf("card paint alone: median %.2f ms\n", median(paint));
        std::printf("CPU with the layer on: %.2f ms per 0.6 s; off: %.2f ms per 0.6 s; per refresh: %.2f ms\n",
                    on * 1000 / periods, off * 1000 / periods, (on - off) * 1000 / periods);
        if (qt) qt->unbind();
    }
    return 0;
}
