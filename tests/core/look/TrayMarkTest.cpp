// The tray mark's colour from the tray's foreground or the session, and the contrast measure
// that the tray tests hold it to.
#include "core/look/TrayMark.h"

#include <gtest/gtest.h>

namespace qb::look {
namespace {

TEST(TrayMarkTest, TheTraysForegroundWinsElseTheSessionsTextColour) {
    struct Case {
        std::optional<Rgb> foreground;
        Appearance session;
        TrayMark mark;
    };
    const Case cases[] = {
        {Rgb{238, 238, 236}, Appearance::light, {{238, 238, 236}, Appearance::dark}},  // xfce4-panel, dark
        {Rgb{46, 52, 54}, Appearance::dark, {{46, 52, 54}, Appearance::light}},        // xfce4-panel, light
        {std::nullopt, Appearance::dark, {{230, 237, 243}, Appearance::dark}},
        {std::nullopt, Appearance::light, {{27, 29, 33}, Appearance::light}},
    };
    for (const Case& c : cases) EXPECT_EQ(trayMark(c.foreground, c.session), c.mark);
}

TEST(TrayMarkTest, ContrastRatio) {
    EXPECT_NEAR(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0x35, 0x35, 0x35}, {0x35, 0x35, 0x35}), 1.0, 1e-9);
    // The old mark on xfce4-panel's dark panel.
    EXPECT_NEAR(contrastRatio({27, 29, 33}, {0x35, 0x35, 0x35}), 1.4, 0.05);
}

}  // namespace
}  // namespace qb::look
