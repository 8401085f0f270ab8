// Parse, decode (also while reading), edit and render a large config.toml: 1,000 web apps and
// 1,000 app hotkeys.
#include <benchmark/benchmark.h>

#include <string>

#include "core/config/ConfigFile.h"

namespace {

std::string largeConfigText() {
    std::string text(qb::ConfigFile::defaultText());
    for (int i = 0; i < 1000; ++i) {
        const auto n = std::to_string(i);
        text += "\n# web app " + n + "\n[apps.app" + n + "]\nurl = \"https://app" + n +
                ".example.com/start\"   # start page\nname = \"App " + n + "\"\nbundle_id = \"app.quillbay.web.app" + n +
                "\"\nhotkey = \"ctrl+opt+shift+" + std::to_string(i % 10) + "\"\ntile = \"left\"\n";
    }
    text += "\n[hotkeys]\n";
    for (int i = 0; i < 1000; ++i) {
        const auto n = std::to_string(i);
        text += "\"cmd+opt+" + n + "\" = { bundle = \"com.example.native" + n + "\" }  # native " + n + "\n";
    }
    return text;
}

const std::string& largeText() {
    static const std::string text = largeConfigText();
    return text;
}

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qb::ConfigFile(largeText()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
    const qb::ConfigFile file(largeText());
    for (auto _ : state) benchmark::DoNotOptimize(file.decode());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// What app list does: decode while reading, no document kept.
void BM_DecodeText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qb::ConfigFile::decodeText(largeText()));
}
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State& state) {
    const qb::ConfigFile file(largeText());
    for (auto _ : state) benchmark::DoNotOptimize(file.text());
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

// One edit of each kind a command makes: a general save, an app, a hotkey and a removal.
void BM_Edit(benchmark::State& state) {
    const qb::ConfigFile original(largeText());
    const auto config = original.decode();
    auto app = config.apps.at(500);
    app.spec.tile = "right";
    qb::ConfigFile file;
    for (auto _ : state) {
        // Copying and freeing the large document is not part of an edit.
        state.PauseTiming();
        file = original;
        state.ResumeTiming();
        file.setGeneral(config.general);
        file.upsertApp(app);
        file.setNativeHotkey("cmd+opt+shift+x", "com.example.new");
        file.removeApp("app250");
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_Edit)->Unit(benchmark::kMillisecond);

// What one command run costs end to end: read the file, decode, change one app, write the text.
void BM_ParseEditRender(benchmark::State& state) {
    for (auto _ : state) {
        qb::ConfigFile file(largeText());
        auto app = file.decode().apps.at(500);
        app.spec.hotkey = "ctrl+opt+z";
        file.upsertApp(app);
        benchmark::DoNotOptimize(file.text());
    }
}
BENCHMARK(BM_ParseEditRender)->Unit(benchmark::kMillisecond);

}  // namespace
