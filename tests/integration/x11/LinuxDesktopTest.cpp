// The Linux desktop as the controller's host: the permissions read as granted on an EWMH
// desktop with XInput 2, keys wake the idle Qt loop through the descriptor watches, and key
// taps that come and go keep being heard.
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <thread>

#include "EngineFixture.h"
#include "core/base/QuillbayError.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "core/tile/TileGeometry.h"

namespace qb::x11it {
namespace {

using LinuxDesktopTest = EngineFixture;

std::uint32_t code(std::string_view name) { return *MacKeyCodes::code(*HotkeyParser::parseLeader(name)); }

TEST_F(LinuxDesktopTest, PermissionsReadAsGrantedOnThisDesktop) {
    EXPECT_TRUE(rig->ports().accessibility.isProcessTrusted());
    EXPECT_TRUE(rig->ports().keyTap.canListen());
    AppModel& model = rig->start(config);
    EXPECT_TRUE(rig->waitUntil([&] { return model.accessibilityOn() && model.inputMonitoringOn(); }));
    EXPECT_TRUE(model.hotkeyCenter().tap().running());
}

TEST_F(LinuxDesktopTest, ANewKeyTapIsHeardAfterTheOldOneWentAway) {
    RigClient* plain = rig->openClient({"--title", "Plain", "--geometry", "400x300+100+100"});
    ASSERT_TRUE(plain);
    config.general.leaderKey = "f12";
    config.general.tileHotkeys["fill"] = "leader+f";
    rig->start(config);
    rig->stop();
    // The second controller's tap connection may reuse the first one's descriptor number.
    rig->start(config);
    ASSERT_TRUE(rig->activate(*plain));
    rig->tap(code("f12"));
    rig->tap(code("f"));
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 0);
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*plain).value_or(Frame{}), fill); }))
        << describe(rig->frameOf(*plain).value_or(Frame{}));
}

// Runs the loop with no timer but the time-out while another thread types, so only the
// descriptor watches can wake it. True when the key was heard before the time-out.
class IdleListener {
public:
    bool heardWhile(const std::function<void()>& type) {
        QEventLoop loop;
        loop_ = &loop;
        heard_ = false;
        bool timedOut = false;
        QTimer::singleShot(5000, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        std::thread typist;
        QTimer::singleShot(0, &loop, [&] { typist = std::thread(type); });
        loop.exec();
        if (typist.joinable()) typist.join();
        loop_ = nullptr;
        return heard_ && !timedOut;
    }
    void heard() {
        heard_ = true;
        if (loop_) loop_->quit();
    }

private:
    QEventLoop* loop_ = nullptr;
    bool heard_ = false;
};

TEST_F(LinuxDesktopTest, KeysWakeTheIdleLoopThroughTheDescriptorWatches) {
    auto& x11 = rig->desktop().x11();
    // Shared with the handlers, which the rig keeps past this test's body.
    const auto listener = std::make_shared<IdleListener>();

    x11.hotKeys().installHandler([listener](port::HotKeyEvent event) {
        if (event.released) listener->heard();
    });
    port::HotKeyRef ref;
    ASSERT_EQ(x11.hotKeys().registerHotKey(code("k"), 0x1000 | 0x800, 1, ref), port::hotKeyOk);
    EXPECT_TRUE(listener->heardWhile([&] { rig->chord("ctrl+opt+k"); })) << "hot key";

    auto tap = x11.keyTap().createTap([listener](port::TapEventType type, const port::TapEvent& event) {
        if (type == port::TapEventType::keyDown && event.keyCode == code("f12")) listener->heard();
        return true;
    });
    ASSERT_TRUE(tap);
    port::TapInterest interest;
    interest.leaderKeyCode = code("f12");
    tap->setInterest(interest);
    tap->enable(true);
    rig->settle();
    EXPECT_TRUE(listener->heardWhile([&] { rig->tap(code("f12")); })) << "key tap";
    tap.reset();
    x11.hotKeys().unregisterHotKey(ref);
}

}  // namespace
}  // namespace qb::x11it

namespace qb::x11it {
namespace {

TEST(LinuxDesktopStartTest, NoServerIsReportedAsUnavailable) {
    CapturingLog log;
    try {
        linux_desktop::LinuxDesktop desktop(":4095", &log);
        FAIL() << "connected to a display that does not exist";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.description(), "Cannot connect to the X server.");
    }
}

}  // namespace
}  // namespace qb::x11it
