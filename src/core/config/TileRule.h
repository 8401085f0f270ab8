// A placement rule: where a new window of an app, or of a web app, goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

struct TileRule {
    std::string id;                // the name of its table [rules.<id>]
    std::string bundleIdentifier;  // empty when the rule names a web app through `app`
    std::optional<std::string> app;           // a web app's slug or name; used only without a bundle
    std::optional<std::string> titlePattern;  // regular expression; absent or empty: any title
    std::string tile;                         // tile slot name
    std::optional<std::int64_t> display;      // display number counted from 1

    friend bool operator==(const TileRule&, const TileRule&) = default;
};

}  // namespace qb
