// Chords the desktop holds: the controller's published list, the notice that names them once
// per start and again when an edit adds one, and the doctor's failing check; and those another
// Quillbay on the display holds, told as its own.
#include <gmock/gmock.h>

#include "AppModelFixture.h"
#include "core/config/ConfigFile.h"

namespace qb::sim {
inline void PrintTo(const SimNotices::Notice& notice, std::ostream* out) { *out << notice.title << ": " << notice.body; }
}  // namespace qb::sim

namespace qb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HeldChordsTest : public AppModelFixture {
protected:
    // Another program grabs the chord before the app starts or rebinds.
    void holdElsewhere(std::string_view text) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        desktop.hotKeys.refuse(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    std::vector<std::string> held() const {
        std::vector<std::string> out;
        for (const auto& chord : model->heldChords()) out.push_back(chord.canonical());
        return out;
    }
    std::vector<sim::SimNotices::Notice> notices() {
        auto out = desktop.notices.posted();
        desktop.notices.clear();
        return out;
    }
    static sim::SimNotices::Notice notice(std::string body) { return {"Chords your desktop uses", std::move(body)}; }
    // `quillbay doctor` through the app, as the socket asks it: the reply lands in `reply`.
    void askDoctor(std::optional<RPCResponse>& reply) {
        reply.reset();
        model->handleRPCAsync({"doctor"}, [&reply](RPCResponse response) { reply = std::move(response); });
    }
    std::optional<RPCResponse> doctorAsked() {
        std::optional<RPCResponse> reply;
        askDoctor(reply);
        desktop.runUntilIdle();
        return reply;
    }
};

TEST_F(HeldChordsTest, NamedOnceAtStartAndAgainOnlyWhenAnEditAddsOne) {
    holdElsewhere("ctrl+opt+cmd+left");
    holdElsewhere("ctrl+opt+cmd+right");
    holdElsewhere("ctrl+opt+t");
    AppModel& app = launch();
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+left", "ctrl+opt+cmd+right"));
    EXPECT_THAT(notices(), ElementsAre(notice("Your desktop already uses Ctrl+Alt+Super+← and Ctrl+Alt+Super+→, so "
                                              "Quillbay cannot use them: pick other chords in Settings › Hotkeys.")));
    EXPECT_TRUE(app.chordHeld("cmd+opt+ctrl+LEFT"));
    EXPECT_FALSE(app.chordHeld("ctrl+opt+cmd+up"));
    EXPECT_FALSE(app.chordHeld("not a chord"));

    // Opening and closing the arrange layer registers everything again: nothing new to tell.
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    EXPECT_THAT(notices(), IsEmpty());

    // An app hotkey on a third held chord: told again, with all three.
    ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.term"}).exitCode, 0);
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+t", "ctrl+opt+cmd+left", "ctrl+opt+cmd+right"));
    EXPECT_THAT(notices(), ElementsAre(notice("Your desktop already uses Ctrl+Alt+T, Ctrl+Alt+Super+← and "
                                              "Ctrl+Alt+Super+→, so Quillbay cannot use them: pick other chords in "
                                              "Settings › Hotkeys.")));

    // An edit that frees a held chord: the list follows, and there is nothing new to tell.
    const int before = changes;
    ASSERT_EQ(app.handleRPC({"hotkey", "unset", "ctrl+opt+t", "--yes"}).exitCode, 0);
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+left", "ctrl+opt+cmd+right"));
    EXPECT_GT(changes, before);
    EXPECT_THAT(notices(), IsEmpty());
}

TEST_F(HeldChordsTest, DoctorFailsNamingEveryHeldChord) {
    AppModel& app = launch();
    EXPECT_THAT(app.permissionChecks(), ::testing::Each(::testing::Field(&DoctorCheck::name, ::testing::Ne("hotkey"))));
    EXPECT_THAT(notices(), IsEmpty());

    model.reset();
    holdElsewhere("ctrl+opt+cmd+down");
    const auto checks = launch().permissionChecks();
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[2], (DoctorCheck{"hotkey", DoctorCheck::Status::fail,
                                      "Your desktop already uses Ctrl+Alt+Super+↓, so Quillbay cannot use it: pick "
                                      "another chord in Settings › Hotkeys."}));
}

// Desktops that bind a chord on each window (marco's "move window to workspace") or read keys
// another way let the grab succeed; their keybinding settings tell that the chord is theirs.
TEST_F(HeldChordsTest, ChordsTheDesktopsSettingsBindAreHeldThoughTheGrabSucceeds) {
    desktop.keybindingSettings.bound = {"<Control><Shift><Alt>r", "<Primary><Alt>t", "XF86ScreenSaver", "disabled"};
    AppModel& app = launch();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 1);
    EXPECT_THAT(notices(), IsEmpty());  // no chord in force is among them yet

    ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+shift+r", "com.example.recorder"}).exitCode, 0);
    ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+shift+9", "com.example.free"}).exitCode, 0);
    ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.term"}).exitCode, 0);
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+shift+r", "ctrl+opt+t"));
    EXPECT_THAT(notices(),
                ElementsAre(notice("Your desktop already uses Ctrl+Alt+Shift+R, so Quillbay cannot use it: pick "
                                   "another chord in Settings › Hotkeys."),
                            notice("Your desktop already uses Ctrl+Alt+Shift+R and Ctrl+Alt+T, so Quillbay cannot "
                                   "use them: pick other chords in Settings › Hotkeys.")));

    // The arrange layer's turns do not ask the desktop again; doctor does, and finds the
    // terminal chord freed there.
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 1);
    desktop.keybindingSettings.bound = {"<Control><Shift><Alt>r"};
    const auto doctor = doctorAsked();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 2);
    ASSERT_TRUE(doctor);
    EXPECT_EQ(doctor->exitCode, 8);
    EXPECT_THAT(doctor->message, ::testing::EndsWith("\n[fail] hotkey: Your desktop already uses Ctrl+Alt+Shift+R, so "
                                                     "Quillbay cannot use it: pick another chord in Settings › Hotkeys."));
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+shift+r"));
    EXPECT_THAT(notices(), IsEmpty());
}

// The settings are read on a worker: until the reading arrives the app goes on with the chords
// its grabs tell, and the notice waits, so that one notice names every held chord.
TEST_F(HeldChordsTest, TheDesktopsSettingsArriveFromAWorkerAndTheNoticeWaitsForThem) {
    holdElsewhere("ctrl+opt+cmd+left");
    desktop.keybindingSettings.bound = {"<Control><Alt><Super>Right"};
    AppModel::Options options{UserFolders(home), false};
    options.controlSocket = false;
    model = std::make_unique<AppModel>(ports, options);
    desktop.mainLoop.runUntilIdle();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 0);
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+left"));
    EXPECT_EQ(model->handleRPC({"ping"}).message, "ok");
    EXPECT_THAT(notices(), IsEmpty());

    desktop.runUntilIdle();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 1);
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+left", "ctrl+opt+cmd+right"));
    EXPECT_THAT(notices(), ElementsAre(notice("Your desktop already uses Ctrl+Alt+Super+← and Ctrl+Alt+Super+→, so "
                                              "Quillbay cannot use them: pick other chords in Settings › Hotkeys.")));
}

// doctor waits a second at most for a fresh reading, then answers from the last one; a
// settings program that did not answer is named.
TEST_F(HeldChordsTest, DoctorNamesASettingsProgramThatDidNotAnswerAndWaitsASecondAtMost) {
    const std::string unanswered =
        "[warn] hotkey: gsettings did not answer in time, so Quillbay cannot tell which chords your desktop's own "
        "keybinding settings use.";
    desktop.keybindingSettings.unanswered = {"gsettings"};
    launch();
    auto doctor = doctorAsked();
    ASSERT_TRUE(doctor);
    EXPECT_EQ(doctor->exitCode, 0);
    EXPECT_THAT(doctor->message, ::testing::EndsWith("\n" + unanswered));
    EXPECT_EQ(desktop.keybindingSettings.reads(), 2);

    // The reading doctor started has not come after a second: the reply is the last reading's.
    askDoctor(doctor);
    desktop.workers.runNext();  // the socket's part of the request
    desktop.mainLoop.runUntilIdle();
    desktop.mainLoop.advance(0.9);
    EXPECT_FALSE(doctor);
    desktop.mainLoop.advance(0.1);
    ASSERT_TRUE(doctor);
    EXPECT_THAT(doctor->message, ::testing::EndsWith("\n" + unanswered));
    EXPECT_EQ(desktop.keybindingSettings.reads(), 2);

    // Once it answers, the warning goes.
    desktop.keybindingSettings.unanswered.clear();
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.keybindingSettings.reads(), 3);
    doctor = doctorAsked();
    ASSERT_TRUE(doctor);
    EXPECT_THAT(doctor->message, ::testing::Not(::testing::HasSubstr("did not answer")));
}

// The app of another home on this display grabbed some chords first: they are held, and said
// to be that Quillbay's, never the desktop's; the desktop's own are still named as its own.
TEST_F(HeldChordsTest, ChordsAnotherQuillbayHoldsAreSaidToBeItsNotTheDesktops) {
    for (std::string_view text : {"ctrl+opt+cmd+left", "ctrl+opt+cmd+right"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        desktop.hotKeys.refuseAsQuillbays(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    holdElsewhere("ctrl+opt+cmd+down");
    AppModel& app = launch();
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+left", "ctrl+opt+cmd+down", "ctrl+opt+cmd+right"));
    const std::string desktops = "Your desktop already uses Ctrl+Alt+Super+↓, so Quillbay cannot use it: pick another "
                                 "chord in Settings › Hotkeys.";
    const std::string quillbays = "Another Quillbay on this display already uses Ctrl+Alt+Super+← and "
                                  "Ctrl+Alt+Super+→, so this one cannot use them: quit that one, or pick other chords "
                                  "in Settings › Hotkeys.";
    EXPECT_THAT(notices(), ElementsAre(notice(desktops), sim::SimNotices::Notice{"Chords another Quillbay uses", quillbays}));
    EXPECT_EQ(app.heldNote("ctrl+opt+cmd+left"), "Another Quillbay on this display already uses this chord.");
    EXPECT_EQ(app.heldNote("ctrl+opt+cmd+down"), "Your desktop already uses this chord.");
    EXPECT_EQ(app.heldNote("ctrl+opt+cmd+up"), "");
    EXPECT_EQ(app.heldSentence(), desktops + " " + quillbays);
    // help marks them all "(held)", and its last line says who holds them.
    EXPECT_THAT(app.handleRPC({"help"}).message,
                ::testing::EndsWith("\n(held): your desktop or another Quillbay on this display already uses the "
                                    "chord, so it does nothing here; pick another in Settings › Hotkeys."));
    const auto checks = app.permissionChecks();
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[2], (DoctorCheck{"hotkey", DoctorCheck::Status::fail, desktops}));
    EXPECT_EQ(checks[3], (DoctorCheck{"hotkey", DoctorCheck::Status::fail, quillbays}));
    EXPECT_THAT(notices(), IsEmpty());

    // That app quit, and the window manager turns out to hold one of them too: that one is now
    // the desktop's, told anew; the other is free.
    for (std::string_view text : {"ctrl+opt+cmd+left", "ctrl+opt+cmd+right"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        desktop.hotKeys.allow(*MacKeyCodes::code(chord.key), MacKeyCodes::carbonModifiers(chord.modifiers));
    }
    holdElsewhere("ctrl+opt+cmd+right");
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    EXPECT_THAT(held(), ElementsAre("ctrl+opt+cmd+down", "ctrl+opt+cmd+right"));
    EXPECT_THAT(notices(), ElementsAre(notice("Your desktop already uses Ctrl+Alt+Super+↓ and Ctrl+Alt+Super+→, so "
                                              "Quillbay cannot use them: pick other chords in Settings › Hotkeys.")));
    EXPECT_EQ(app.heldNote("ctrl+opt+cmd+right"), "Your desktop already uses this chord.");
    EXPECT_THAT(app.handleRPC({"help"}).message,
                ::testing::EndsWith("\n(held): your desktop already uses the chord, so it does nothing here; pick "
                                    "another in Settings › Hotkeys."));
}

// A window manager that takes the Super key in one press order (IceWM after Ctrl or Alt,
// Cinnamon's menu when it goes down first): said once at start and by doctor, with the order
// that works.
TEST_F(HeldChordsTest, AWindowManagerHoldingSuperIsToldOnceWithThePressOrder) {
    struct Case {
        port::SuperTaken taken;
        std::string title;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {port::SuperTaken::afterOtherModifiers, "Press Super first",
         "Your window manager takes the Super key for itself when it goes down after Ctrl or Alt, so press Super "
         "first for chords with Super (Super, then Ctrl and Alt). In IceWM, Win95Keys=0 in its preferences turns "
         "this off."},
        {port::SuperTaken::first, "Press Super last",
         "Your window manager takes the Super key for itself when it goes down first, so press Super last for "
         "chords with Super (Ctrl and Alt, then Super). In Cinnamon, clearing “Keyboard shortcut to open and "
         "close the menu” in the Menu applet's settings turns this off."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        model.reset();
        desktop.hotKeys.superProbes = 0;
        desktop.hotKeys.superTakenAnswer = c.taken;
        AppModel& app = launch();
        EXPECT_THAT(notices(), ElementsAre(sim::SimNotices::Notice{c.title, c.sentence}));
        app.toggleArrangeLayer();
        desktop.runUntilIdle();
        app.toggleArrangeLayer();
        desktop.runUntilIdle();
        ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+shift+9", "com.example.free"}).exitCode, 0);
        const auto unset = app.handleRPC({"hotkey", "unset", "ctrl+opt+shift+9", "--yes"});
        ASSERT_EQ(unset.exitCode, 0) << unset.message;
        EXPECT_THAT(notices(), IsEmpty());
        EXPECT_EQ(desktop.hotKeys.superProbes, 1);
        EXPECT_EQ(app.permissionChecks().back(), (DoctorCheck{"hotkey", DoctorCheck::Status::warn, c.sentence}));
    }

    model.reset();
    desktop.hotKeys.superTakenAnswer = port::SuperTaken::none;
    EXPECT_THAT(launch().permissionChecks(),
                ::testing::Each(::testing::Field(&DoctorCheck::name, ::testing::Ne("hotkey"))));
    EXPECT_THAT(notices(), IsEmpty());
}

}  // namespace
}  // namespace qb::test
