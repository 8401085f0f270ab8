// The tray mark's colour from the tray's foreground, the panel's pixels or the session, and the
// contrast measure that the tray tests hold it to.
#include "core/look/TrayMark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qb::look {
namespace {

TEST(TrayMarkTest, TheTraysForegroundWinsElseTheSessionsTextColourWithARim) {
    struct Case {
        std::optional<Rgb> foreground;
        Appearance session;
        TrayMark mark;
    };
    const Case cases[] = {
        {Rgb{238, 238, 236}, Appearance::light, {{238, 238, 236}, Appearance::dark, std::nullopt}},  // xfce4-panel, dark
        {Rgb{46, 52, 54}, Appearance::dark, {{46, 52, 54}, Appearance::light, std::nullopt}},        // xfce4-panel, light
        {std::nullopt, Appearance::dark, {{230, 237, 243}, Appearance::dark, Rgb{27, 29, 33}}},
        {std::nullopt, Appearance::light, {{27, 29, 33}, Appearance::light, Rgb{230, 237, 243}}},
    };
    // What the panel shows behind the icon does not count while the tray announces its colour.
    const std::vector<Rgb> black(40, Rgb{0, 0, 0});
    for (const Case& c : cases) {
        EXPECT_EQ(trayMark(c.foreground, {}, c.session), c.mark);
        if (c.foreground) {
            EXPECT_EQ(trayMark(c.foreground, black, c.session), c.mark);
        }
    }
}

// Panels that announce no colour: the mark is read against the pixels around the icon, over
// all of them (a gradient), whatever the session's appearance.
TEST(TrayMarkTest, WithoutTheTraysColourTheMarkStandsOutFromThePanelAroundIt) {
    const auto ramp = [](int from, int to) {
        std::vector<Rgb> out;
        for (int v = from; v <= to; v += 2) out.push_back(Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                                                static_cast<std::uint8_t>(v)});
        return out;
    };
    struct Case {
        const char* panel;
        std::vector<Rgb> behind;
        TrayMark mark;
    };
    const TrayMark lightMark{{230, 237, 243}, Appearance::dark, std::nullopt}, darkMark{{27, 29, 33}, Appearance::light, std::nullopt};
    const Case cases[] = {
        {"black", std::vector<Rgb>(40, Rgb{0, 0, 0}), lightMark},
        {"dark grey gradient", ramp(60, 110), lightMark},
        {"light grey", std::vector<Rgb>(40, Rgb{0xd4, 0xd0, 0xc8}), darkMark},
        {"white", std::vector<Rgb>(40, Rgb{255, 255, 255}), darkMark},
        // Neither text colour keeps 3:1 over the whole gradient; black does.
        {"mid grey gradient", ramp(100, 140), {{0, 0, 0}, Appearance::light, std::nullopt}},
    };
    for (const Case& c : cases) {
        for (Appearance session : {Appearance::light, Appearance::dark}) {
            const TrayMark mark = trayMark(std::nullopt, c.behind, session);
            EXPECT_EQ(mark, c.mark) << c.panel;
            for (Rgb pixel : c.behind) EXPECT_GE(contrastRatio(mark.colour, pixel), 3.0) << c.panel;
        }
    }
}

// A panel the app cannot see (a status-notifier host draws what it is handed): the mark or its
// rim stands out by 3:1 from any grey panel, and from LXQt's dark and light panels.
TEST(TrayMarkTest, WhereThePanelIsUnknownTheMarkOrItsRimStandsOutOnAnyPanel) {
    std::vector<Rgb> panels = {{0x51, 0x50, 0x48}, {0x3c, 0x3b, 0x37}, {0xef, 0xef, 0xef}, {0xc0, 0xc0, 0xc0}};
    for (int v = 0; v <= 255; ++v) {
        panels.push_back(Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)});
    }
    for (Appearance session : {Appearance::light, Appearance::dark}) {
        const TrayMark mark = trayMark(std::nullopt, {}, session);
        ASSERT_TRUE(mark.rim.has_value());
        for (Rgb panel : panels) {
            EXPECT_GE(std::max(contrastRatio(mark.colour, panel), contrastRatio(*mark.rim, panel)), 3.0)
                << int(panel.r) << "," << int(panel.g) << "," << int(panel.b);
        }
    }
}

// Where the app cannot see the panel, the desktop's word on it fills the mark for it: no rim,
// whatever the session's appearance. What the tray names or the app sees still comes first.
TEST(TrayMarkTest, TheDesktopsWordOnItsPanelsFillsTheMarkWhereThePanelIsUnseen) {
    const TrayMark lightMark{{230, 237, 243}, Appearance::dark, std::nullopt}, darkMark{{27, 29, 33}, Appearance::light, std::nullopt};
    for (Appearance session : {Appearance::light, Appearance::dark}) {
        EXPECT_EQ(trayMark(std::nullopt, {}, session, Appearance::dark), lightMark);
        EXPECT_EQ(trayMark(std::nullopt, {}, session, Appearance::light), darkMark);
        EXPECT_TRUE(trayMark(std::nullopt, {}, session, std::nullopt).rim.has_value());
        EXPECT_EQ(trayMark(std::nullopt, std::vector<Rgb>(40, Rgb{255, 255, 255}), session, Appearance::dark), darkMark);
        EXPECT_EQ(trayMark(Rgb{238, 238, 236}, {}, session, Appearance::light).colour, (Rgb{238, 238, 236}));
    }
    // LXQt's dark and light panels, as their themes draw them: every pixel of the fill stands out.
    for (Rgb panel : {Rgb{0x51, 0x50, 0x48}, Rgb{0x3c, 0x3b, 0x37}}) {
        EXPECT_GE(contrastRatio(trayMark(std::nullopt, {}, Appearance::light, Appearance::dark).colour, panel), 3.0);
    }
    for (Rgb panel : {Rgb{0xef, 0xef, 0xef}, Rgb{0xc0, 0xc0, 0xc0}}) {
        EXPECT_GE(contrastRatio(trayMark(std::nullopt, {}, Appearance::dark, Appearance::light).colour, panel), 3.0);
    }
}

TEST(TrayMarkTest, AFewStrayPixelsAroundTheIconDoNotTurnTheMark) {
    std::vector<Rgb> behind(90, Rgb{0, 0, 0});
    behind.insert(behind.end(), 4, Rgb{255, 255, 255});  // a neighbouring icon's corner
    EXPECT_EQ(trayMark(std::nullopt, behind, Appearance::light), (TrayMark{{230, 237, 243}, Appearance::dark, std::nullopt}));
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
