// What a global hot key or the key tap fires: a tiling action, or an action token (a built-in
// token or an app's bundle identifier) for the controller to interpret.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/tile/TileAction.h"

namespace qb {

struct TapAction {
    std::variant<TileAction, std::string> value;

    static TapAction tile(TileAction action) { return {action}; }
    static TapAction token(std::string text) { return {std::move(text)}; }

    // `tile` of the token's action when the token reads as a tile token ("tile:fill"),
    // otherwise `token` with the text unchanged. Hot keys and leader chords both fire this way.
    static TapAction fromToken(std::string_view token);

    // The payload of the case this action is; nullptr for the other case.
    const TileAction* tileAction() const { return std::get_if<TileAction>(&value); }
    const std::string* tokenText() const { return std::get_if<std::string>(&value); }

    friend bool operator==(const TapAction&, const TapAction&) = default;
};

}  // namespace qb
