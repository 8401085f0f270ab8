// Speed of the tile frame computation: every slot's frame, the layouts and slot inference on an
// odd-sized screen. These run on every tiling chord and every census pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/tile/TileGeometry.h"

namespace {

constexpr qb::Frame screen{13, 27, 1367, 741};

void frameForEverySlot(benchmark::State& state) {
    for (auto _ : state) {
        for (qb::TileSlot slot : qb::allTileSlots) {
            benchmark::DoNotOptimize(qb::frameForTile(slot, screen, 7));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(qb::allTileSlots.size()));
}
BENCHMARK(frameForEverySlot);

void framesForLayout(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (qb::LayoutKind kind : qb::allLayoutKinds) {
            benchmark::DoNotOptimize(qb::framesForLayout(kind, count, screen, 7));
        }
    }
}
BENCHMARK(framesForLayout)->Arg(1)->Arg(4)->Arg(16);

// The worst case for inference: a window in no slot, so every slot is measured.
void inferSlotMiss(benchmark::State& state) {
    const qb::Frame window{300, 300, 200, 200};
    for (auto _ : state) benchmark::DoNotOptimize(qb::inferSlot(window, screen, 7, 8));
}
BENCHMARK(inferSlotMiss);

}  // namespace
