// Chords in use while the app registers them again, end to end: a chord held while config.toml
// is saved from outside, and the leader typed right after a fresh start, while the start-up work
// settles the registrations, in every start.
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class ChordsReappliedEndToEndTest : public TrayAppFixture {};

// The reproduction: Ctrl+Alt+Super+Space held, config.toml saved by another program while it is
// down (its chords registered again under new ids), then let go. The arrange layer opens once:
// its bare keys act on the focused window.
TEST_F(ChordsReappliedEndToEndTest, AChordHeldWhileConfigIsSavedActsOnce) {
    extraEnvironment_.push_back("QUILLBAY_DEBUG=1");
    AppProcess& app = startApp();
    Client& term = openTerm("org.example.Held");
    activate(term);
    ASSERT_EQ(tool("/usr/bin/xdotool", {"keydown", "super", "keydown", "ctrl", "keydown", "alt", "keydown", "space"})
                  .exitCode,
              0);
    ASSERT_TRUE(poll([&] { return logged("token=quillbay.arrange-layer decision=hold") == 1; })) << appLog();
    const std::size_t applies = logged("apply registered");
    writeFile(configPath(), std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+cmd+y\" = \"org.example.Added\"\n");
    ASSERT_TRUE(poll([&] { return logged("apply registered") > applies; })) << appLog();
    ASSERT_EQ(tool("/usr/bin/xdotool", {"keyup", "space", "keyup", "alt", "keyup", "ctrl", "keyup", "super"}).exitCode, 0);

    ASSERT_TRUE(poll([&] { return logged("arrangeLayer=true") > 0; })) << appLog();
    typeChord("f");
    EXPECT_TRUE(landsAt(term, fillLeft)) << text(frameOf(term)) << "\n" << appLog();
    EXPECT_EQ(logged("fire token=quillbay.arrange-layer"), 1u) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

// Caps Lock as the leader with "leader+e" bound to an app, beside a web app with a chord of its
// own: Caps then e, typed as soon as the app answers, starts the app in every fresh start.
TEST_F(ChordsReappliedEndToEndTest, TheLeaderActsRightAfterEveryFreshStart) {
    writeCountingApp("qb-leader");
    writeFile(configPath(), std::string(baseConfig) +
                                "leader_key = \"caps\"\n"
                                "\n[apps.notes]\nname = \"Notes\"\nurl = \"https://notes.example.com/\"\n"
                                "hotkey = \"ctrl+opt+cmd+w\"\n");
    ASSERT_EQ(quillbay({"hotkey", "set", "leader+e", "qb-leader"}).exitCode, 0);
    const std::string config = readFile(configPath());
    extraEnvironment_.push_back("QUILLBAY_DEBUG=1");  // the trace tells a failure apart
    Client& term = openTerm("org.example.Typed");
    for (std::size_t start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        writeFile(configPath(), config);
        AppProcess& app = startApp();
        activate(term);
        typeChord("Caps_Lock");
        typeChord("e");
        EXPECT_TRUE(poll([&] { return runsOf("qb-leader") >= start; })) << appLog();
        EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
        apps_.clear();
        if (HasFailure()) break;
    }
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
