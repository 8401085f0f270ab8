// Whether a chord is free for an app hotkey.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/QuillbayConfig.h"
#include "core/hotkey/HotkeyChord.h"
#include "core/query/EffectiveHotkey.h"

namespace qb {

// Returns when the chord is free for `replacing` (a target text; a chord already bound to the
// same app counts as free) or, without a target, free for a new binding. Throws the chord
// parser's usage error for a bad chord, and QuillbayError::conflict with "<reason> Pick another
// chord." for a chord the desktop reserves, "<chord> is used by Quillbay itself." for a built-in
// chord and "<chord> is already used." for one bound to another app, the chord shown as keys
// ("Ctrl+Alt+Y is already used.").
void ensureHotkeyAvailable(std::string_view chord, const QuillbayConfig& config,
                           const std::optional<std::string>& replacing);

// The same check on a chord already parsed, against the configuration's effective hotkeys;
// `replacingBundle` is the bundle identifier the target resolved to, if any.
void ensureHotkeyAvailable(const HotkeyChord& chord, const std::vector<EffectiveHotkey>& effective,
                           const std::optional<std::string>& replacingBundle);

}  // namespace qb
