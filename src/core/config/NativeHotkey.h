// An app hotkey for an ordinary (non-web) app: the chord as written and the app it brings forward.
#pragma once

#include <string>

namespace qb {

struct NativeHotkey {
    std::string chord;  // chord text exactly as written in [hotkeys]
    std::string bundleIdentifier;

    friend bool operator==(const NativeHotkey&, const NativeHotkey&) = default;
};

}  // namespace qb
