// Cost of reading chord text and writing it back canonically, over a mix of spellings users
// write: plus form with aliases and case, the symbol form, leader chords and failures.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "core/base/QuillbayError.h"
#include "core/hotkey/HotkeyParser.h"

namespace {

constexpr std::array<std::string_view, 12> kValid = {
    "ctrl+opt+h",         "CTRL + Option + H", "cmd+opt+ctrl+shift+x", "⌃⌥H",
    "⌘ Space",            "hyper+k",           "ctrl+opt+arrowleft",   "ctrl+opt+[",
    "ctrl+opt+f12",       "shift+cmd+4",       "ctrl+opt+shift+left",  "\u3000ctrl+opt+é",
};

void parseAndCanonicalise(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view text = kValid[i++ % kValid.size()];
        try {
            benchmark::DoNotOptimize(qb::HotkeyParser::parse(text).canonical());
        } catch (const qb::QuillbayError& error) {
            benchmark::DoNotOptimize(error.message);
        }
    }
}
BENCHMARK(parseAndCanonicalise);

void parseCanonicalText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qb::HotkeyParser::parse("ctrl+opt+shift+left"));
}
BENCHMARK(parseCanonicalText);

void refuseBadText(benchmark::State& state) {
    constexpr std::array<std::string_view, 4> kBad = {"ctrl++h", "super+h", "h", "leader+ctrl+k"};
    std::size_t i = 0;
    for (auto _ : state) {
        try {
            qb::HotkeyParser::parse(kBad[i++ % kBad.size()]);
        } catch (const qb::QuillbayError& error) {
            benchmark::DoNotOptimize(error.message);
        }
    }
}
BENCHMARK(refuseBadText);

}  // namespace
