// The window census on the real desktop: at rest a tick asks the X server nothing, and a window
// that opens afterwards is still seen and placed.
#include <cstdint>
#include <functional>

#include "EngineFixture.h"
#include "core/tile/TileGeometry.h"
#include "engine/AccessibilityClient.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11it {
namespace {

class CensusTest : public EngineFixture {
protected:
    // The requests the backend sent while `body` ran, on its own connection and on the window
    // cache's.
    long requestsDuring(const std::function<void()>& body) {
        xcb_connection_t* main = rig->connection().xcb();
        xcb_connection_t* kept = rig->connection().windows().connection().xcb();
        const std::uint32_t mainBefore = xcb_no_operation(main).sequence;
        const std::uint32_t keptBefore = xcb_no_operation(kept).sequence;
        body();
        return static_cast<long>(xcb_no_operation(main).sequence - mainBefore - 1) +
               static_cast<long>(xcb_no_operation(kept).sequence - keptBefore - 1);
    }
};

TEST_F(CensusTest, ATickAtRestSendsNoRequestAndANewWindowIsStillPlaced) {
    ASSERT_TRUE(rig->openClient({"--title", "Open", "--geometry", "400x300+100+100"}));
    ASSERT_TRUE(rig->openClient({"--title", "Also open", "--geometry", "400x300+600+100"}));
    config.general.autoTile = true;
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->waitUntil([&] { return model.seededCensus(); }));
    // The first ticks take in what the start-up itself changed.
    ASSERT_TRUE(rig->waitUntil([&] { return requestsDuring([&] { model.census(); }) == 0; }));
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(requestsDuring([&] { model.census(); }), 0) << "tick " << tick;

    // The census timer finds the new window: auto-tiling sends it to the left half.
    RigClient* fresh = rig->openClient({"--title", "New", "--geometry", "300x200+300+500"});
    ASSERT_TRUE(fresh);
    const Frame leftHalf = frameForTile(TileSlot::leftHalf, rig->usableArea(1), 0);
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*fresh).value_or(Frame{}), leftHalf); }, 15000))
        << describe(rig->frameOf(*fresh).value_or(Frame{})) << " want " << describe(leftHalf);
}

}  // namespace
}  // namespace qb::x11it
