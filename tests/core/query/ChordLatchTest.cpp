/*
 * Feeds press and release signals for numbered chords through a ChordLatch and checks each
 * decision and the state left behind. The latch keeps the set of ids that are down, so its answer
 * depends on the earlier signals for the same id.
 */
#include "core/query/ChordLatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qb {
namespace {

TEST(ChordLatch, SequencesOfPressAndRelease) {
    using Step = std::tuple<std::uint32_t, ChordSignal, ChordDecision>;
    const auto press = ChordSignal::press;
    const auto release = ChordSignal::release;
    const std::vector<std::vector<Step>> sequences = {
        {{7, press, ChordDecision::hold},
         {7, press, ChordDecision::runAndRearm},
         {7, release, ChordDecision::run},
         {7, release, ChordDecision::ignore}},
        {{9, release, ChordDecision::ignore}},
        // Two chords held at once are tracked apart.
        {{1, press, ChordDecision::hold},
         {2, press, ChordDecision::hold},
         {1, release, ChordDecision::run},
         {2, release, ChordDecision::run},
         {1, release, ChordDecision::ignore}},
    };
    for (const auto& sequence : sequences) {
        // Each sequence gets a fresh latch. In the first, id 7 is held, a second press without a
        // release runs and rearms, and the release still runs.
        ChordLatch latch;
        for (const auto& [id, signal, expected] : sequence) {
            EXPECT_EQ(rawValue(latch.receive(id, signal)), rawValue(expected)) << id;
        }
        // A finished sequence must leave no id behind, or the next press of that id would count as
        // a repeat.
        EXPECT_EQ(latch, ChordLatch{});
    }
}

TEST(ChordLatch, ReleaseMissedForgetsTheHeldKey) {
    ChordLatch latch;
    EXPECT_FALSE(latch.releaseMissed(9));
    latch.receive(7, ChordSignal::press);
    EXPECT_EQ(latch.held, (std::set<std::uint32_t>{7}));
    EXPECT_TRUE(latch.releaseMissed(7));
    EXPECT_FALSE(latch.releaseMissed(7));
    // With id 7 forgotten, a late release runs nothing and the next press starts over with hold.
    EXPECT_EQ(latch.receive(7, ChordSignal::release), ChordDecision::ignore);
    EXPECT_EQ(latch.receive(7, ChordSignal::press), ChordDecision::hold);
}

}  // namespace
}  // namespace qb
