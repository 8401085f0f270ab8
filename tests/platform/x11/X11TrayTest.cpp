// The tray watch against a tray played by the test on a connection of its own: it owns the
// tray selection and takes an icon window of this process into a panel painted in one colour.
// The watch finds the icon, reads the panel around it from the screen, follows it out of the
// tray, and leaves the panel alone while the tray names a colour or the window is not ours.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "X11Fixture.h"
#include "platform/x11/X11Reply.h"

namespace qb::x11test {
namespace {

using x11::XReply;

xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// 24-bit true colour, as on the test server.
std::uint32_t pixel(look::Rgb c) { return static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b; }

class X11TrayTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tray_ = xcb_connect(server().display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(tray_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(tray_)).data->root;
        // The watch is made before any icon docks, as the app makes it before its icon.
        desktop().tray().setOnChange([this] { ++changes_; });
    }
    void TearDown() override {
        if (tray_) xcb_disconnect(tray_);
        X11Fixture::TearDown();
    }

    // Takes the tray selection, optionally naming a foreground colour, with a panel window in
    // `colour` at 100,500 (200x30).
    void startTray(look::Rgb colour, std::optional<look::Rgb> foreground = std::nullopt) {
        const std::uint32_t overrideRedirect[] = {pixel(colour), 1};
        panel_ = xcb_generate_id(tray_);
        xcb_create_window(tray_, XCB_COPY_FROM_PARENT, panel_, root_, 100, 500, 200, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, overrideRedirect);
        xcb_map_window(tray_, panel_);
        manager_ = xcb_generate_id(tray_);
        xcb_create_window(tray_, XCB_COPY_FROM_PARENT, manager_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (foreground) {
            const std::uint32_t c = 0xFFFF / 255;
            const std::uint32_t colours[12] = {foreground->r * c, foreground->g * c, foreground->b * c};
            xcb_change_property(tray_, XCB_PROP_MODE_REPLACE, manager_, atom(tray_, "_NET_SYSTEM_TRAY_COLORS"),
                                XCB_ATOM_CARDINAL, 32, 12, colours);
        }
        const xcb_atom_t selection = atom(tray_, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(tray_, manager_, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root_;
        announce.type = atom(tray_, "MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = manager_;
        xcb_send_event(tray_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
        xcb_flush(tray_);
        ASSERT_TRUE(waitUntil([&] { return desktop().tray().present(); }));
    }

    // A 22x22 window on the root as a tray icon makes it: _XEMBED_INFO, and `pid` as its owner.
    xcb_window_t makeIcon(std::uint32_t pid, bool embeds = true) {
        const xcb_window_t icon = xcb_generate_id(tray_);
        const std::uint32_t values[] = {0xFFFFFF, 1};
        xcb_create_window(tray_, XCB_COPY_FROM_PARENT, icon, root_, 0, 0, 22, 22, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_change_property(tray_, XCB_PROP_MODE_REPLACE, icon, atom(tray_, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (embeds) {
            const std::uint32_t info[] = {0, 1};
            const xcb_atom_t xembed = atom(tray_, "_XEMBED_INFO");
            xcb_change_property(tray_, XCB_PROP_MODE_REPLACE, icon, xembed, xembed, 32, 2, info);
        }
        xcb_flush(tray_);
        return icon;
    }

    void dock(xcb_window_t icon) {
        xcb_reparent_window(tray_, icon, panel_, 90, 4);
        xcb_map_window(tray_, icon);
        xcb_flush(tray_);
    }

    // Once the server has done what the tray asked, the watch handles every event it caused.
    void handledAll() {
        XReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(tray_, xcb_get_input_focus(tray_), nullptr));
        xcb_connection_t* c = connection().xcb();
        XReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        desktop().dispatchPending();
    }

    bool behindIs(look::Rgb colour) {
        const auto& behind = desktop().tray().behind();
        return !behind.empty() && std::all_of(behind.begin(), behind.end(), [&](look::Rgb p) { return p == colour; });
    }

    xcb_connection_t* tray_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t panel_ = XCB_NONE;
    xcb_window_t manager_ = XCB_NONE;
    int changes_ = 0;
};

TEST_F(X11TrayTest, TheRingAroundOurDockedIconIsReadAndFollowsThePanelUntilItLeaves) {
    const look::Rgb black{0, 0, 0}, grey{0xd4, 0xd0, 0xc8};
    startTray(black);
    const xcb_window_t icon = makeIcon(static_cast<std::uint32_t>(::getpid()));
    dock(icon);
    ASSERT_TRUE(waitUntil([&] { return behindIs(black); })) << desktop().tray().behind().size();
    // Two pixels around a 22x22 icon well inside the panel.
    EXPECT_EQ(desktop().tray().behind().size(), 26u * 26u - 22u * 22u);
    const int docked = changes_;
    EXPECT_GT(docked, 0);

    // The panel's theme changes: the next look reads the new colour.
    const std::uint32_t background = pixel(grey);
    xcb_change_window_attributes(tray_, panel_, XCB_CW_BACK_PIXEL, &background);
    xcb_clear_area(tray_, 0, panel_, 0, 0, 0, 0);
    xcb_flush(tray_);
    ASSERT_TRUE(waitUntil([&] {
        desktop().tray().lookAgain();
        return behindIs(grey);
    }));
    const int changed = changes_;
    EXPECT_GT(changed, docked);

    // Its tray lets it go: nothing is behind it any more.
    xcb_reparent_window(tray_, icon, root_, 0, 0);
    xcb_flush(tray_);
    ASSERT_TRUE(waitUntil([&] { return changes_ > changed; }));
    EXPECT_TRUE(desktop().tray().behind().empty());
    // Taken in again, it is read again.
    dock(icon);
    EXPECT_TRUE(waitUntil([&] { return behindIs(grey); }));
}

TEST_F(X11TrayTest, TheTraysColourWinsAndOtherWindowsAreNotFollowed) {
    struct Case {
        const char* what;
        bool named;         // the tray names its foreground
        std::uint32_t pid;  // the docked window's owner
        bool embeds;
    };
    const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
    const Case cases[] = {
        {"the tray names its colour", true, self, true},
        {"another program's icon", false, self + 1, true},
        {"not a tray icon", false, self, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startTray({0, 0, 0}, c.named ? std::optional<look::Rgb>(look::Rgb{238, 238, 236}) : std::nullopt);
        EXPECT_EQ(desktop().tray().foreground(), c.named ? std::optional<look::Rgb>(look::Rgb{238, 238, 236}) : std::nullopt);
        changes_ = 0;
        dock(makeIcon(c.pid, c.embeds));
        handledAll();
        EXPECT_TRUE(desktop().tray().behind().empty());
        EXPECT_EQ(changes_, 0);
        xcb_destroy_window(tray_, panel_);
        xcb_destroy_window(tray_, manager_);
        xcb_flush(tray_);
        ASSERT_TRUE(waitUntil([&] { return !desktop().tray().present(); }));
    }
}

}  // namespace
}  // namespace qb::x11test
