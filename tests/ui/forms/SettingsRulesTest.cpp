// The Settings window's rules: banner line, chord commits, agent notice, saved-app marks, drafts
// and remove confirmations.
#include <gtest/gtest.h>

#include "ui/forms/SettingsRules.h"

namespace qb {
namespace {

// Exercises the decisions behind the Settings window on plain values, with no window shown.
// Configurations and saved rows go in; texts, flags and changed copies come out. Chords pass
// through in both directions: committed() turns typed text into the file's words, and fieldText()
// turns stored text into the words on the keys.
TEST(SettingsRules, BannerLineHidesOnlyWhatItShould) {
    EXPECT_FALSE(SettingsRules::bannerLine("", true, false));
    // With the third argument true this warning is hidden, while the success text below is shown
    // in spite of it.
    EXPECT_FALSE(SettingsRules::bannerLine("Set an agent command in Settings.", false, true));
    const auto shown = SettingsRules::bannerLine("Set an agent command in Settings.", false, false);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->ok);
    const auto ok = SettingsRules::bannerLine("Linked quillbay at /x", true, true);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->ok);
    EXPECT_EQ(ok->text, "Linked quillbay at /x");
}

TEST(SettingsRules, ChordCommitsReplaceOneFieldOnly) {
    GeneralConfig base;
    // One tile chord is present from the start, so a change that dropped the map would break the
    // comparisons with base.
    base.tileHotkeys = {{"focus-left", "ctrl+opt+left"}};
    using C = SettingsRules::GeneralChord;
    for (C chord : {C::arrangeLayer, C::newApp, C::layout, C::leader}) {
        const GeneralConfig changed = SettingsRules::withChord(base, chord, "ctrl+opt+x");
        EXPECT_EQ(SettingsRules::value(changed, chord), "ctrl+opt+x");
        // Putting the old value back must give a configuration equal to base, which proves that
        // the first change touched no other field.
        EXPECT_EQ(SettingsRules::withChord(changed, chord, SettingsRules::value(base, chord)), base);
    }
    EXPECT_EQ(SettingsRules::withChord(base, C::leader, "").leaderKey, "");
    GeneralConfig expected = base;
    expected.newAppHotkey = "ctrl+opt+x";
    EXPECT_EQ(SettingsRules::withChord(base, C::newApp, "ctrl+opt+x"), expected);
    expected = base;
    // The expected map keeps "focus-left" beside the new entry: a tile chord is added or replaced
    // without clearing the others.
    expected.tileHotkeys["fill"] = "ctrl+opt+f";
    EXPECT_EQ(SettingsRules::withTileHotkey(base, "fill", "ctrl+opt+f"), expected);
    // A chord is committed in the file's words, whatever words it was typed in; the leader key's
    // name and text that is no chord only lose their white space.
    for (const auto& [draft, stored] : std::vector<std::pair<std::string, std::string>>{
             {"  ctrl+opt+h \n", "ctrl+opt+h"},
             {"Ctrl+Alt+Super+Y", "ctrl+opt+cmd+y"},
             {" super+shift+ctrl+alt+left", "ctrl+opt+shift+cmd+left"},
             {" Caps ", "Caps"},
             {"ctrl+alt+hyper+y ", "ctrl+alt+hyper+y"}}) {
        // Modifiers are also put in a fixed order: super+shift+ctrl+alt comes out as
        // ctrl+opt+shift+cmd. In the last pair hyper is no modifier, so the text does not parse
        // and its alt stays alt.
        EXPECT_EQ(SettingsRules::committed(draft), stored) << draft;
    }
    EXPECT_EQ(SettingsRules::placeholder(""), "Empty");
    EXPECT_EQ(SettingsRules::placeholder("caps"), "caps");
    // A field shows a stored chord in the words on the keys; other text as it is.
    EXPECT_EQ(SettingsRules::placeholder("ctrl+opt+shift+cmd+left"), "ctrl+alt+shift+super+left");
    EXPECT_EQ(SettingsRules::fieldText("opt+cmd+m"), "alt+super+m");
    // The key does not parse, so opt is not turned into alt either; translation is all or nothing.
    EXPECT_EQ(SettingsRules::fieldText("ctrl+opt+nokey"), "ctrl+opt+nokey");
    EXPECT_EQ(SettingsRules::title(C::layout), "Cycle layouts");
}

TEST(SettingsRules, AgentNoticeNeedsTheHotkeyOnAndNoCommand) {
    GeneralConfig g;
    g.agentHotkeyEnabled = true;
    EXPECT_TRUE(SettingsRules::showsAgentError(g));
    g.agentCommand = {"claude"};
    EXPECT_FALSE(SettingsRules::showsAgentError(g));
    g.agentCommand.clear();
    g.agentHotkeyEnabled = false;
    EXPECT_FALSE(SettingsRules::showsAgentError(g));
}

TEST(SettingsRules, SavedAppMarkLetterSizeAndTint) {
    EXPECT_EQ(SettingsRules::markLetter("mail"), "M");
    EXPECT_EQ(SettingsRules::markLetter(""), "");
    EXPECT_EQ(SettingsRules::markRadius(20), 4);
    EXPECT_EQ(SettingsRules::markLetterSize(20), 9);
    // Size 20 is the last with the small look. One step more takes the radius from 4 to 9 and the
    // letter from 9 to 15.
    EXPECT_EQ(SettingsRules::markRadius(21), 9);
    EXPECT_EQ(SettingsRules::markLetterSize(21), 15);
    // Tints repeat after three, so 3 gives 0. A negative index gives 0 as well: for -4, a plain
    // C++ remainder would be -1, which is no valid tint.
    EXPECT_EQ((std::vector<int>{SettingsRules::markTint(0), SettingsRules::markTint(1), SettingsRules::markTint(2),
                                SettingsRules::markTint(3), SettingsRules::markTint(-4)}),
              (std::vector<int>{0, 1, 2, 0, 0}));
}

TEST(SettingsRules, DraftsAndConfirmationsFollowTheRowKind) {
    SavedShortcut web;
    web.kind = SavedShortcutKind::webApp;
    web.name = "Mail";
    web.detail = "https://mail.example.com";
    // The address differs from detail by its final slash, so the test can tell which of the two
    // the draft was taken from.
    web.url = "https://mail.example.com/";
    web.tile = "left-half";
    web.bundleIdentifier = "app.quillbay.web.mail";
    SavedShortcut hotkey;
    hotkey.kind = SavedShortcutKind::appHotkey;
    hotkey.name = "Terminal";
    hotkey.detail = "org.gnome.Terminal";
    hotkey.bundleIdentifier = "org.gnome.Terminal";

    const auto webDrafts = SettingsRules::drafts(web);
    EXPECT_EQ(webDrafts.name, "Mail");
    EXPECT_EQ(webDrafts.detail, "https://mail.example.com/");
    EXPECT_EQ(webDrafts.tile, "left-half");
    // Without an address the draft falls back to detail, and a missing tile becomes an empty text.
    web.url.reset();
    web.tile.reset();
    EXPECT_EQ(SettingsRules::drafts(web).detail, "https://mail.example.com");
    EXPECT_EQ(SettingsRules::drafts(web).tile, "");
    EXPECT_EQ(SettingsRules::drafts(hotkey).detail, "org.gnome.Terminal");

    EXPECT_EQ(SettingsRules::removeTitle(web), "Remove Mail?");
    EXPECT_EQ(SettingsRules::removeMessage(web), "This removes the web app and its launcher icon.");
    EXPECT_EQ(SettingsRules::removeTitle(hotkey), "Remove this hotkey?");
    EXPECT_EQ(SettingsRules::removeMessage(hotkey), "This removes the hotkey. The app stays installed.");
}

}  // namespace
}  // namespace qb
