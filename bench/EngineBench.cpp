// The tiling engine's hot paths on the simulated desktop: one census over 200 listed windows
// and one tile action from dispatch to the written frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/AppModel.h"
#include "platform/sim/SimDesktop.h"

namespace {

// One screen and 20 apps with 10 windows each, cascaded so no two share a frame.
void populate(qb::sim::SimDesktop& desktop) {
    desktop.addScreen({{1}, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 60});
    desktop.model.mainScreen = qb::port::ScreenId{1};
    desktop.addApp(desktop.model.ownPid, "app.quillbay.mac", "Quillbay", qb::port::ActivationPolicy::accessory);
    std::int64_t number = 1;
    for (std::int32_t app = 0; app < 20; ++app) {
        const std::int32_t pid = 1000 + app;
        desktop.addApp(pid, "com.example.app" + std::to_string(app), "App " + std::to_string(app));
        for (int i = 0; i < 10; ++i, ++number) {
            qb::sim::SimWindow window;
            window.number = number;
            window.title = "window " + std::to_string(number);
            window.frame = qb::port::Rect{static_cast<double>(number * 3), 25 + static_cast<double>(number * 2), 600, 400};
            desktop.addWindow(pid, window);
        }
    }
    desktop.focus(1);
}

// A throw-away home: the census writes the accessibility grant file there.
struct TempHome {
    TempHome() {
        char pattern[] = "/tmp/qb-enginebench-XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
    }
    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

qb::QuillbayConfig quietConfig() {
    qb::QuillbayConfig config;
    config.general.animateTiles = false;
    config.general.autoTile = true;
    return config;
}

void BM_CensusOver200Windows(benchmark::State& state) {
    qb::sim::SimDesktop desktop;
    populate(desktop);
    TempHome home;
    qb::AppModel model(desktop.ports(), quietConfig(), {home.path});
    desktop.runUntilIdle();
    model.census();  // seeds: every later census compares 200 listed windows
    for (auto _ : state) {
        model.census();
        benchmark::DoNotOptimize(model.seenWindows().size());
    }
    state.counters["windows"] = static_cast<double>(model.seenWindows().size());
}
BENCHMARK(BM_CensusOver200Windows);

void BM_TileActionFill(benchmark::State& state) {
    qb::sim::SimDesktop desktop;
    populate(desktop);
    TempHome home;
    qb::AppModel model(desktop.ports(), quietConfig(), {home.path});
    desktop.runUntilIdle();
    for (auto _ : state) {
        model.perform(qb::TapAction::tile(qb::TileAction::fill()));
        desktop.runUntilIdle();  // the batch is written by the (simulated) motion worker
        state.PauseTiming();
        desktop.journal.clear();
        desktop.window(1).frame = qb::port::Rect{3, 27, 600, 400};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TileActionFill);

}  // namespace
