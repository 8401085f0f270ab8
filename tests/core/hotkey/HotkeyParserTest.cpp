/*
 * Checks that hotkey text turns into one chord value whatever its spelling, and that refused text
 * gives an exact message. Accepted text goes through parse into a HotkeyChord, whose canonical,
 * display and typed texts are compared and, where they are meant to be readable, parsed again. The
 * parser has two ways to report failure: parse throws a QuillbayError, while tryParse and
 * parseLeader return an empty optional. The tests share no state, and most run a table of rows in
 * which a failed row does not stop the later ones.
 */
#include "core/hotkey/HotkeyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

// One accepted spelling with the two texts its chord must give. The canonical text must itself
// parse to the same chord, whereas the display text is only compared.
struct RoundTrip {
    std::string text;
    std::string canonical;
    std::string display;
};

TEST(HotkeyParser, SpellingsGiveOneCanonicalTextAndDisplay) {
    // Modifiers are written in the order ctrl, opt, shift, cmd, so "cmd+opt+ctrl+shift+x" becomes
    // "ctrl+opt+shift+cmd+x", and a repeated one counts once. Symbols need no plus between them or
    // before the key. Hyper is another word for leader, whose display text puts a space before the
    // key and leaves a letter in lower case.
    const std::vector<RoundTrip> cases = {
        {"ctrl+opt+h", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"CTRL + Option + H", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"control+alt+h", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"ctl+opt+H", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"⌃⌥H", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"  \t⌥ ⌃h\n", "ctrl+opt+h", "Ctrl+Alt+H"},
        {"\u3000ctrl+opt+h\u00A0", "ctrl+opt+h", "Ctrl+Alt+H"},  // ideographic and no-break spaces
        {"cmd+opt+ctrl+shift+x", "ctrl+opt+shift+cmd+x", "Ctrl+Alt+Shift+Super+X"},
        {"command+shift+7", "shift+cmd+7", "Shift+Super+7"},
        {" ⇧X ", "shift+x", "Shift+X"},
        {"ctrl+ctrl+x", "ctrl+x", "Ctrl+X"},
        {"ctrl+opt+shift+left", "ctrl+opt+shift+left", "Ctrl+Alt+Shift+←"},
        {"⌘ Space", "cmd+space", "Super+Space"},
        {"⌘spacebar", "cmd+space", "Super+Space"},
        {"hyper+k", "leader+k", "Leader k"},
        {"leader+K", "leader+k", "Leader k"},
        {"leader+leader+space", "leader+space", "Leader space"},
        {"ctrl+opt+esc", "ctrl+opt+escape", "Ctrl+Alt+Esc"},
        {"ctrl+opt+enter", "ctrl+opt+return", "Ctrl+Alt+Return"},
        {"ctrl+opt+arrowleft", "ctrl+opt+left", "Ctrl+Alt+←"},
        {"ctrl+opt+ArrowDown", "ctrl+opt+down", "Ctrl+Alt+↓"},
        {"ctrl+CapsLock", "ctrl+caps", "Ctrl+Caps"},
        {"ctrl+opt+[", "ctrl+opt+leftbracket", "Ctrl+Alt+["},
        {"⌃⌥]", "ctrl+opt+rightbracket", "Ctrl+Alt+]"},
        {"ctrl+opt+backslash", "ctrl+opt+backslash", "Ctrl+Alt+\\"},
        {"ctrl+opt+grave", "ctrl+opt+grave", "Ctrl+Alt+`"},
        {"ctrl+opt+quote", "ctrl+opt+quote", "Ctrl+Alt+'"},
        {"ctrl+opt+minus", "ctrl+opt+minus", "Ctrl+Alt+-"},
        {"ctrl+pagedown", "ctrl+pagedown", "Ctrl+Pagedown"},
        {"ctrl+forwarddelete", "ctrl+forwarddelete", "Ctrl+Forwarddelete"},
        {"ctrl+opt+f1", "ctrl+opt+f1", "Ctrl+Alt+F1"},
        {"ctrl+opt+F12", "ctrl+opt+f12", "Ctrl+Alt+F12"},
        {"ctrl+opt+f20", "ctrl+opt+f20", "Ctrl+Alt+F20"},
        {"opt+\u212A", "opt+k", "Alt+K"},  // the Kelvin sign lower-cases to k
        // The words on the keys and in desktop settings: the file keeps ctrl, opt and cmd.
        {"Ctrl+Alt+Super+Left", "ctrl+opt+cmd+left", "Ctrl+Alt+Super+←"},
        {"super+ctrl+alt+SHIFT+h", "ctrl+opt+shift+cmd+h", "Ctrl+Alt+Shift+Super+H"},
        {"CONTROL+META+k", "ctrl+cmd+k", "Ctrl+Super+K"},
        {" Win + Space ", "cmd+space", "Super+Space"},
        {"\u3000super+alt+p", "opt+cmd+p", "Alt+Super+P"},  // the full path, not the ASCII one
    };
    for (const auto& [text, canonical, display] : cases) {
        SCOPED_TRACE(text);
        const HotkeyChord chord = HotkeyParser::parse(text);
        EXPECT_EQ(chord.canonical(), canonical);
        EXPECT_EQ(chord.display(), display);
        // Parsing the canonical text again must change nothing, otherwise a chord that is saved
        // and loaded would drift.
        EXPECT_EQ(HotkeyParser::parse(canonical), chord);
        // An empty optional is unequal to every chord, so this also fails when tryParse refuses
        // text that parse accepts.
        EXPECT_EQ(HotkeyParser::tryParse(text), chord);
    }
}

// Compares the parts of the chord rather than its text, because a character key and a named key
// can print alike and still be different keys. Letters and digits must be character keys; words
// such as "escape" must be named keys, stored under the name the alias leads to.
TEST(HotkeyParser, BuildsTheModifierSetAndKey) {
    using enum HotkeyModifier;
    EXPECT_EQ(HotkeyParser::parse("Option+Command+M"), (HotkeyChord{{opt, cmd}, HotkeyKey::character("m")}));
    EXPECT_EQ(HotkeyParser::parse("ctrl+opt+esc"), (HotkeyChord{{ctrl, opt}, HotkeyKey::named("escape")}));
    // Both halves are aliases here: hyper gives the leader modifier and capslock gives the key
    // named caps.
    EXPECT_EQ(HotkeyParser::parse("hyper+capslock"), (HotkeyChord{{leader}, HotkeyKey::named("caps")}));
    EXPECT_EQ(HotkeyParser::parse("ctrl+9"), (HotkeyChord{{ctrl}, HotkeyKey::character("9")}));
    EXPECT_TRUE(HotkeyParser::parse("leader+k").isLeader());
    EXPECT_FALSE(HotkeyParser::parse("ctrl+k").isLeader());
}

// Covers only display texts that can be read back. Others cannot: the minus key is displayed as
// "-" and the left arrow as "←", and the parser refuses both as keys. The left bracket can be
// listed because "[" is accepted as a spelling of it.
TEST(HotkeyParser, DisplayTextOfLettersDigitsAndNamesReadsBack) {
    for (const char* text : {"ctrl+opt+h", "shift+opt+5", "ctrl+space", "ctrl+opt+escape", "ctrl+tab",
                             "ctrl+opt+leftbracket", "ctrl+f13", "opt+pageup", "ctrl+opt+cmd+space",
                             "ctrl+opt+shift+cmd+l", "cmd+return"}) {
        const HotkeyChord chord = HotkeyParser::parse(text);
        EXPECT_EQ(HotkeyParser::parse(chord.display()), chord) << text;
    }
}

// What a chord field shows: the keys' own words in lower case, read back as the same chord;
// config.toml keeps its tokens.
TEST(HotkeyParser, TypedTextUsesTheKeysWordsAndReadsBack) {
    // Only opt and cmd change, to alt and super. Keys stay words, so "left" and "leftbracket" are
    // kept where display would write "←" and "[", and that is what lets an arrow chord read back
    // from this text.
    const std::pair<const char*, const char*> cases[] = {
        {"ctrl+opt+cmd+b", "ctrl+alt+super+b"},
        {"ctrl+opt+shift+cmd+left", "ctrl+alt+shift+super+left"},
        {"opt+cmd+m", "alt+super+m"},
        {"cmd+space", "super+space"},
        {"ctrl+opt+leftbracket", "ctrl+alt+leftbracket"},
        {"shift+f5", "shift+f5"},
        {"leader+k", "leader+k"},
    };
    for (const auto& [canonical, typed] : cases) {
        const HotkeyChord chord = HotkeyParser::parse(canonical);
        EXPECT_EQ(chord.typed(), typed) << canonical;
        EXPECT_EQ(HotkeyParser::parse(typed), chord) << typed;
    }
}

// A refused text with the complete message expected for it.
struct Failure {
    std::string text;
    std::string message;
};

// Everything before the last plus must be a modifier, so "ctrl+h+j" blames "h" and not "j". Empty
// pieces are reported ahead of other problems: "ctrl+nonsense+" complains of the empty piece, not
// of the unknown word. After a leading symbol the whole rest is the key, which is why "⌘+k" names
// "+k" as the key it cannot bind.
TEST(HotkeyParser, FailuresAreUsageErrorsWithWholeMessages) {
    // Messages about the whole chord quote the text as given, spaces included, while messages
    // about one piece quote it trimmed and in lower case: "ctrl+ Windows +h" reports “windows”.
    // The advice for a missing modifier uses the stored key name, so "Esc" suggests leader+escape.
    const std::vector<Failure> cases = {
        {"", "A hotkey needs a key."},
        {"   \n\t", "A hotkey needs a key."},
        {"ctrl++h", "“ctrl++h” has an empty hotkey piece."},
        {"ctrl+", "“ctrl+” has an empty hotkey piece."},
        {" ctrl+ +h ", "“ ctrl+ +h ” has an empty hotkey piece."},
        {"+", "“+” has an empty hotkey piece."},
        {"fn+h", "“fn” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."},
        {"ctrl+ Windows +h", "“windows” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."},
        {"ctrl+h+j", "“h” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."},
        {"h", "“h” needs a modifier, or use leader+h."},
        {"Esc", "“Esc” needs a modifier, or use leader+escape."},
        {"leader+ctrl+k", "“leader+ctrl+k” mixes the leader key with other modifiers."},
        {" hyper+Shift+k", "“ hyper+Shift+k” mixes the leader key with other modifiers."},
        {"ctrl+opt+-", "“-” is not a key Quillbay can bind."},
        {"ctrl+opt+,", "“,” is not a key Quillbay can bind."},
        {"ctrl+opt+f21", "“f21” is not a key Quillbay can bind."},
        {"ctrl+opt+f0", "“f0” is not a key Quillbay can bind."},
        {"ctrl+opt+Nonsense", "“nonsense” is not a key Quillbay can bind."},
        {"ctrl+opt+left arrow", "“left arrow” is not a key Quillbay can bind."},
        {"⌘", "“” is not a key Quillbay can bind."},
        {"⌘+k", "“+k” is not a key Quillbay can bind."},
        {"⌃⌥←", "“←” is not a key Quillbay can bind."},
        {"⌃⌥ Hyper K", "“hyper k” is not a key Quillbay can bind."},
        {"  ⌘ ", "“” is not a key Quillbay can bind."},
        {"Space", "“Space” needs a modifier, or use leader+space."},
        {"\vctrl+\f", "“\vctrl+\f” has an empty hotkey piece."},
        {"ctrl+opt+forwarddeletes", "“forwarddeletes” is not a key Quillbay can bind."},
        {"ctrl+opt+averyveryverylongname", "“averyveryverylongname” is not a key Quillbay can bind."},
        {"controlcontrolcontrol+h", "“controlcontrolcontrol” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."},
        {"ctrl+nonsense+", "“ctrl+nonsense+” has an empty hotkey piece."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // Stands outside the try block, so an exception from tryParse would fail the test instead
        // of passing as the expected refusal.
        EXPECT_EQ(HotkeyParser::tryParse(text), std::nullopt);
        try {
            const HotkeyChord chord = HotkeyParser::parse(text);
            // Reached only when parse accepts the text; the canonical form in the failure shows
            // what it was taken for.
            ADD_FAILURE() << "parsed as " << chord.canonical();
        } catch (const QuillbayError& error) {
            // Compares with a whole error, built from the code "usage", the message and the number
            // 1, rather than with the message alone.
            EXPECT_EQ(error, QuillbayError("usage", message, 1));
        }
    }
}

// A letter or number without a key code could be written but never bound; such keys fail
// like any other unknown key.
TEST(HotkeyParser, LettersAndNumbersWithoutKeyCodesAreRefused) {
    // The quoted piece is already in lower case beyond ASCII too: "É" is reported as “é” and "Ж"
    // as “ж”. Being a number in Unicode is not enough either, as "½", "²" and the Arabic-Indic
    // three show; of digits, only the ASCII ones can be keys.
    const std::vector<Failure> cases = {
        {"ctrl+é", "“é” is not a key Quillbay can bind."},
        {"ctrl+É", "“é” is not a key Quillbay can bind."},
        {"ctrl+ß", "“ß” is not a key Quillbay can bind."},
        {"ctrl+½", "“½” is not a key Quillbay can bind."},
        {"ctrl+²", "“²” is not a key Quillbay can bind."},
        {"ctrl+Ж", "“ж” is not a key Quillbay can bind."},
        {"ctrl+٣", "“٣” is not a key Quillbay can bind."},
        {"ctrl+Ａ", "“ａ” is not a key Quillbay can bind."},
        {"⌘é", "“é” is not a key Quillbay can bind."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            HotkeyParser::parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error.message, message);
        }
    }
    // The leader setting is held to the same set of keys, but reports a refusal as an empty
    // optional.
    EXPECT_EQ(HotkeyParser::parseLeader("é"), std::nullopt);
}

// One physical key, one canonical text: "f01" and "f+5" would otherwise alias f1 and f5.
TEST(HotkeyParser, FunctionKeyNamesHaveOneSpelling) {
    // Leading zeros, signs, inner spaces, fractions and letters after the f are all refused. The
    // name ending in "١" holds an Arabic-Indic one, so a digit test that accepted Unicode digits
    // would wrongly let it through as f1.
    for (const char* name : {"f01", "f05", "f020", "f+5", "f-1", "f 1", "f1.0", "f١", "fa"}) {
        SCOPED_TRACE(name);
        try {
            HotkeyParser::parse("ctrl+" + std::string(name));
            ADD_FAILURE() << "accepted";
        } catch (const QuillbayError& error) {
            // "f+5" splits at the plus, so "f" is then a modifier word.
            const std::string expected = std::string(name) == "f+5"
                                             ? "“f” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."
                                             : "“" + std::string(name) + "” is not a key Quillbay can bind.";
            EXPECT_EQ(error.message, expected);
        }
        EXPECT_EQ(HotkeyParser::parseLeader(name), std::nullopt);
    }
    // An upper-case F is still fine, so the refusals above concern the number's spelling and not
    // the case of the name.
    EXPECT_EQ(HotkeyParser::parseLeader("F13"), HotkeyKey::named("f13"));
}

TEST(HotkeyParser, InvalidUtf8IsQuotedAsReplacementCharacters) {
    try {
        // The byte 0xFF can never occur in UTF-8. It must reach the message as one replacement
        // character, so that the error text itself stays valid UTF-8.
        HotkeyParser::parse("ctrl+\xff");
        ADD_FAILURE() << "accepted";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "“\uFFFD” is not a key Quillbay can bind.");
    }
}

// Every row of the alias table, and the 26 key names stored as themselves.
TEST(HotkeyParser, KeyAliasesAndNamesAreStoredUnderTheirNames) {
    const std::vector<std::pair<std::string, std::string>> aliases = {
        {"esc", "escape"},       {"enter", "return"},    {"spacebar", "space"},  {"left", "left"},
        {"right", "right"},      {"up", "up"},           {"down", "down"},       {"arrowleft", "left"},
        {"arrowright", "right"}, {"arrowup", "up"},      {"arrowdown", "down"},  {"caps", "caps"},
        {"capslock", "caps"},
    };
    for (const auto& [written, stored] : aliases) {
        // Only the key is compared. The ctrl is there because parse refuses a chord without a
        // modifier.
        EXPECT_EQ(HotkeyParser::parse("ctrl+" + written).key, HotkeyKey::named(stored)) << written;
    }
    for (const char* name : {"space", "return", "escape", "tab", "left", "right", "up", "down", "delete",
                             "forwarddelete", "home", "end", "pageup", "pagedown", "caps", "minus", "equal", "comma",
                             "period", "slash", "semicolon", "quote", "backslash", "grave", "leftbracket",
                             "rightbracket"}) {
        // Stored names must map to themselves, since canonical texts are written with them and
        // have to parse again.
        EXPECT_EQ(HotkeyParser::parse(std::string("ctrl+") + name).key, HotkeyKey::named(name)) << name;
    }
}

// parseLeader reads one key and no modifiers, so a bare "K" is accepted here although parse would
// ask for a modifier. Trimming, lower case and aliases work as they do for the key of a chord: "
// Caps " and "capslock" give the same key.
TEST(HotkeyParser, LeaderKeySetting) {
    EXPECT_EQ(HotkeyParser::parseLeader(" Caps "), HotkeyKey::named("caps"));
    EXPECT_EQ(HotkeyParser::parseLeader("capslock"), HotkeyKey::named("caps"));
    EXPECT_EQ(HotkeyParser::parseLeader("K"), HotkeyKey::character("k"));
    EXPECT_EQ(HotkeyParser::parseLeader("["), HotkeyKey::named("leftbracket"));
    EXPECT_EQ(HotkeyParser::parseLeader("f19"), HotkeyKey::named("f19"));
    // Empty and blank settings are refused quietly with an empty optional, where parse would throw
    // "A hotkey needs a key."
    EXPECT_EQ(HotkeyParser::parseLeader(""), std::nullopt);
    EXPECT_EQ(HotkeyParser::parseLeader(" \n "), std::nullopt);
    EXPECT_EQ(HotkeyParser::parseLeader("nonsense"), std::nullopt);
    // A whole chord is not a leader key, even though its last piece alone would be.
    EXPECT_EQ(HotkeyParser::parseLeader("ctrl+k"), std::nullopt);
}

// Six texts make three chords: three spellings of ctrl+opt+h, one ctrl+opt+j and two of leader+h.
// The set finds a duplicate only if equal chords also have equal hashes, so a hash that depended
// on the spelling or the order of modifiers could leave more than three entries.
TEST(HotkeyChord, EqualChordsHashAlikeWhateverTheSpelling) {
    std::unordered_set<HotkeyChord> chords;
    for (const char* text : {"ctrl+opt+h", "Alt+Control+H", "⌥⌃h", "ctrl+opt+j", "leader+h", "hyper+H"}) {
        chords.insert(HotkeyParser::parse(text));
    }
    EXPECT_EQ(chords.size(), 3u);
    // The character key "h" and a named key "h" are different keys.
    EXPECT_NE(HotkeyKey::character("h"), HotkeyKey::named("h"));
}

// The parser refuses leader mixed with other modifiers, so such a chord can only be built by hand.
// Both texts must then drop the ctrl, which keeps the canonical one readable by the parser.
TEST(HotkeyChord, CanonicalWritesOnlyLeaderForALeaderChord) {
    using enum HotkeyModifier;
    // Built directly, bypassing validation.
    const HotkeyChord chord{{leader, ctrl}, HotkeyKey::named("space")};
    EXPECT_EQ(chord.canonical(), "leader+space");
    EXPECT_EQ(chord.display(), "Leader space");
    // With no modifiers the key stands alone, without a leading plus. This text does not read
    // back, because parse refuses a bare "h".
    EXPECT_EQ((HotkeyChord{{}, HotkeyKey::character("h")}).canonical(), "h");
}

}  // namespace
}  // namespace qb
