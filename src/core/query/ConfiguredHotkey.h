// The chord the configuration binds to an app bundle; the web-app host shows its own with it.
#pragma once

#include <string>
#include <string_view>

#include "core/config/QuillbayConfig.h"

namespace qb {

// The first web app with this bundle identifier decides when its hotkey is non-empty; with an
// absent or empty hotkey the search of web apps stops there. Then the first [hotkeys] entry for
// the bundle. Else "". Identifiers compare exactly; the chord is returned as written.
std::string configuredHotkey(const QuillbayConfig& config, std::string_view bundleIdentifier);

}  // namespace qb
