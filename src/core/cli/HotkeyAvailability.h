// Whether a chord is free for an app hotkey.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/QuillbayConfig.h"

namespace qb {

// Returns when the chord is free for `replacing` (a target text; a chord already bound to the
// same app counts as free) or, without a target, free for a new binding. Throws the chord
// parser's usage error for a bad chord, and QuillbayError::conflict with "<reason> Pick another
// chord." for a chord the desktop reserves, "<chord> is used by Quillbay itself." for a built-in
// chord and "<chord> is already used." for one bound to another app.
void ensureHotkeyAvailable(std::string_view chord, const QuillbayConfig& config,
                           const std::optional<std::string>& replacing);

}  // namespace qb
