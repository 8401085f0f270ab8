// The one reader of chord text, in the plus form ("ctrl+opt+h", "Control + Alt + H",
// "leader+k") or the symbol form ("⌃⌥H", "⌘ Space").
#pragma once

#include <optional>
#include <string_view>

#include "core/hotkey/HotkeyChord.h"
#include "core/hotkey/HotkeyKey.h"

namespace qb::HotkeyParser {

// Reads chord text: invalid UTF-8 replaced by U+FFFD, white space trimmed, pieces lower-cased,
// modifier words and key aliases accepted ("control", "alt", "option", "super", "meta", "win",
// "command", "hyper", "esc", "enter", "arrowleft", …), so the shown form reads back.
// Only keys that have a key code are accepted: letters a–z, digits 0–9, the named keys and
// "f1" to "f20". Throws QuillbayError "usage" (exit status 1) with one of:
//   "A hotkey needs a key."
//   "“<text>” has an empty hotkey piece."
//   "“<piece>” is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too)."
//   "“<key name>” is not a key Quillbay can bind."
//   "“<text>” mixes the leader key with other modifiers."
//   "“<text>” needs a modifier, or use leader+<key>."
HotkeyChord parse(std::string_view text);

// parse() for text that may simply not be a chord (stored settings): nullopt where parse()
// throws. Never throws.
std::optional<HotkeyChord> tryParse(std::string_view text);

// Reads the leader-key setting: a bare key name ("caps", "f13", "k"), trimmed and lower-cased.
// nullopt for empty text or a name that is not a bindable key. Never throws.
std::optional<HotkeyKey> parseLeader(std::string_view text);

}  // namespace qb::HotkeyParser
