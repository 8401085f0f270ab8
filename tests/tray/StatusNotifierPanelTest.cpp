// lxqt-panel's status notifier draws the icon the app hands it over D-Bus, where the app cannot
// see the panel. Read back from the screen's pixels: the mark reads on the panel in LXQt's dark
// theme ("ambiance") and in its light one, and stands out as a whole where the desktop says
// which it is. And the app, whose icon shows there though no XEmbed
// tray runs, does not tell the session that it has no tray.
#include <functional>

#include "PanelFixture.h"

namespace qb::tray::test {
namespace {

// The mark as the panel shows it. A mark of two tones (the mark and its rim) reads when the
// pixels of one tone that stand out from the panel by 3:1 trace the whole mark: they reach
// across most of the icon both ways, not a speck of it.
struct MarkReading {
    int ink = 0;       // the icon's pixels
    int standing = 0;  // those 3:1 or more from the panel behind them
    double reach = 0;  // how far those reach over the icon's extent: the lesser of across and down
    double contrast = 0;  // the median contrast of those that stand out
    double overall = 0;   // the median contrast of all the icon's pixels
    double threeQuarters = 0;  // the contrast that three in four of the icon's pixels reach
    look::Rgb behind;     // the panel behind the icon's middle row
    bool reads() const { return standing >= 20 && reach >= 0.66; }
};

MarkReading readMark(const std::vector<InkPixel>& ink) {
    MarkReading out;
    out.ink = static_cast<int>(ink.size());
    if (ink.empty()) return out;
    struct Box {
        int left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        void add(const InkPixel& p) {
            left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
    } all, standing;
    std::vector<double> every, strong;
    for (const InkPixel& p : ink) {
        all.add(p);
        every.push_back(p.contrast());
        if (p.contrast() < 3) continue;
        standing.add(p);
        strong.push_back(p.contrast());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    out.standing = static_cast<int>(strong.size());
    out.contrast = median(strong);
    out.overall = median(every);
    std::sort(every.begin(), every.end());
    out.threeQuarters = every[every.size() / 4];
    out.behind = ink[ink.size() / 2].behind;
    if (!strong.empty()) {
        out.reach = std::min(double(standing.right - standing.left + 1) / (all.right - all.left + 1),
                             double(standing.bottom - standing.top + 1) / (all.bottom - all.top + 1));
    }
    return out;
}

class StatusNotifierPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed("lxqt-panel")) GTEST_SKIP() << "lxqt-panel is not installed";
        PanelFixture::SetUp();
    }

    // The panel in `theme`, once its status notifier hosts icons: an app started from then on
    // hands its icon over D-Bus.
    void startHost(const std::string& theme) {
        ASSERT_NO_FATAL_FAILURE(startLxqtPanel(theme));
        ASSERT_TRUE(waitUntil([&] { return hostRegistered(); }, 30000)) << "lxqt-panel's status notifier did not register";
        // The pointer off the panel: a hovered icon is drawn on a button of its own.
        ASSERT_EQ(tool("/usr/bin/xdotool", {"mousemove", "640", "700"}).exitCode, 0);
    }

    // The mark on the panel once `done` holds of it, else as it is after 30 s.
    MarkReading markOnPanel(const std::function<bool(const MarkReading&)>& done) {
        MarkReading seen;
        waitUntil([&] {
            const auto panel = panelRect("lxqt-panel");
            seen = panel ? readMark(iconIn(inkOn(*panel))) : MarkReading{};
            return done(seen);
        }, 30000);
        return seen;
    }
};

struct Theme {
    std::string name;
    bool dark;
};

void PrintTo(const Theme& theme, std::ostream* out) { *out << theme.name; }

class StatusNotifierThemeTest : public StatusNotifierPanelTest, public ::testing::WithParamInterface<Theme> {};

TEST_P(StatusNotifierThemeTest, TheMarkReadsOnThePanel) {
    ASSERT_NO_FATAL_FAILURE(startHost(GetParam().name));
    AppProcess& app = startApp();
    const MarkReading seen = markOnPanel([](const MarkReading& mark) { return mark.ink >= 20 && mark.reads(); });
    ASSERT_GE(seen.ink, 20) << "no icon on the panel\n" << appLog();
    EXPECT_EQ(look::luminance(seen.behind) < 0.2, GetParam().dark) << colour(seen.behind);
    EXPECT_TRUE(seen.reads()) << seen.standing << " of " << seen.ink << " pixels stand out by 3:1 (median " << seen.contrast
                              << ":1, reaching " << seen.reach << " of the icon; all pixels' median " << seen.overall
                              << ":1) from " << colour(seen.behind) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

INSTANTIATE_TEST_SUITE_P(TrayPanel, StatusNotifierThemeTest, ::testing::Values(Theme{"ambiance", true}, Theme{"light", false}),
                         [](const ::testing::TestParamInfo<Theme>& info) { return info.param.name; });

// How the desktop tells whether it is dark: LXQt's own settings (its theme, in a session that
// names LXQt), or the settings portal (in a session that names no desktop).
struct Told {
    Theme theme;
    std::string by;  // "lxqt" or "portal"
};

void PrintTo(const Told& told, std::ostream* out) { *out << told.theme.name << " by " << told.by; }

class StatusNotifierToldTest : public StatusNotifierPanelTest, public ::testing::WithParamInterface<Told> {
protected:
    void TearDown() override {
        portal_.reset();
        StatusNotifierPanelTest::TearDown();
    }
    std::unique_ptr<x11test::ChildProcess> portal_;
};

// Where the desktop says whether its panels are dark, the mark is filled for them: it reads as
// a whole, not by a thin rim around a fill the panel swallows.
TEST_P(StatusNotifierToldTest, TheWholeMarkStandsOutFromThePanel) {
    const Told& told = GetParam();
    if (told.by == "lxqt") {
        extraEnvironment_.push_back("XDG_CURRENT_DESKTOP=LXQt");
    } else {
        portal_ = std::make_unique<x11test::ChildProcess>(
            std::vector<std::string>{QB_FAKE_PORTAL, told.theme.dark ? "1" : "2"}, environment(), true);
        ASSERT_EQ(portal_->readLine(10000), std::optional<std::string>("ready"));
    }
    ASSERT_NO_FATAL_FAILURE(startHost(told.theme.name));
    AppProcess& app = startApp();
    const MarkReading seen =
        markOnPanel([](const MarkReading& mark) { return mark.ink >= 20 && mark.threeQuarters >= 3; });
    ASSERT_GE(seen.ink, 20) << "no icon on the panel\n" << appLog();
    EXPECT_EQ(look::luminance(seen.behind) < 0.2, told.theme.dark) << colour(seen.behind);
    EXPECT_GE(seen.threeQuarters, 3.0) << "three in four of the mark's " << seen.ink << " pixels stand out by "
                                       << seen.threeQuarters << ":1 (median " << seen.overall << ":1) from "
                                       << colour(seen.behind) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

INSTANTIATE_TEST_SUITE_P(TrayPanel, StatusNotifierToldTest,
                         ::testing::Values(Told{{"ambiance", true}, "lxqt"}, Told{{"light", false}, "lxqt"},
                                           Told{{"ambiance", true}, "portal"}, Told{{"light", false}, "portal"}),
                         [](const ::testing::TestParamInfo<Told>& info) { return info.param.theme.name + "_by_" + info.param.by; });

// Regression: with lxqt-panel's status notifier and no XEmbed tray, the app told the session
// "This desktop shows no tray" while its icon showed on the panel.
TEST_F(StatusNotifierPanelTest, TheAppWhoseIconTheHostShowsSaysNothingOfNoTray) {
    x11test::ChildProcess notices(std::vector<std::string>{QB_FAKE_NOTIFICATIONS}, environment(), true);
    ASSERT_EQ(notices.readLine(10000), std::optional<std::string>("ready"));
    ASSERT_NO_FATAL_FAILURE(startHost("ambiance"));
    extraEnvironment_.push_back("QUILLBAY_DEBUG=1");
    AppProcess& app = startApp();
    // After its grace for a late panel, the app looks for a tray once; it finds the host.
    ASSERT_TRUE(waitUntil([&] { return appLog().find("quillbay[tray] icon on a status-notifier host\n") != std::string::npos; },
                          60000))
        << appLog();
    // A notice the app sends from then on: every notice before it was sent earlier.
    writeFile(configPath(), "version = [\n");
    std::vector<std::string> told;
    while (auto line = notices.readLine(30000)) {
        told.push_back(*line);
        if (line->rfind("config.toml could not be read\t", 0) == 0) break;
    }
    ASSERT_FALSE(told.empty()) << appLog();
    EXPECT_EQ(told.back().substr(0, told.back().find('\t')), "config.toml could not be read");
    for (const std::string& line : told) EXPECT_NE(line.rfind("Quillbay runs without a tray icon", 0), 0u) << line;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

}  // namespace
}  // namespace qb::tray::test

