// Tokens of the tile actions, written and read back.
#include "core/tile/TileAction.h"

#include <array>
#include <charconv>
#include <system_error>

#include "core/base/Decimal.h"

namespace qb {

namespace {

// Turns tile actions into text tokens and back, and compares them. token() and fromToken() share
// these three prefixes, but each spells out the four fixed tokens itself, so a change to one of
// those must be made in both or the token no longer reads back.
constexpr std::string_view focusPrefix = "tile:focus-";
constexpr std::string_view movePrefix = "tile:move-";
constexpr std::string_view layoutPrefix = "tile:layout-";

// The layout number of a token: strictly 1 to 6 in plain digits, so that "06" or "+6" never
// alias the token "6" under which a chord was registered.
std::optional<int> readLayoutNumber(std::string_view text) {
    // The empty test must come first, because front() on an empty view is undefined. The zero test
    // also refuses "0" itself.
    if (text.empty() || text.front() == '0') return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits alone can still overflow: "99999999999" passes the loop above, then from_chars
    // reports it out of range.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (number < 1 || number > 6) return std::nullopt;
    return number;
}

}  // namespace

std::string TileAction::token() const {
    switch (kind) {
    case Kind::focus: return std::string(focusPrefix) + std::string(directionName(direction));
    case Kind::move: return std::string(movePrefix) + std::string(directionName(direction));
    // The number is not checked here, so layout(9) gives "tile:layout-9", which fromToken refuses.
    case Kind::layout: return std::string(layoutPrefix) + decimalText(layoutNumber);
    case Kind::fill: return "tile:fill";
    case Kind::nextDisplay: return "tile:next-display";
    case Kind::previousDisplay: return "tile:previous-display";
    case Kind::exit: return "tile:exit";
    }
    return "tile:exit";
}

std::optional<TileAction> TileAction::fromToken(std::string_view token) {
    if (token == "tile:fill") return fill();
    if (token == "tile:next-display") return nextDisplay();
    if (token == "tile:previous-display") return previousDisplay();
    if (token == "tile:exit") return exit();
    if (token.starts_with(focusPrefix)) {
        const auto direction = directionFromName(token.substr(focusPrefix.size()));
        if (direction) return focus(*direction);
        return std::nullopt;
    }
    if (token.starts_with(movePrefix)) {
        const auto direction = directionFromName(token.substr(movePrefix.size()));
        if (direction) return move(*direction);
        return std::nullopt;
    }
    if (token.starts_with(layoutPrefix)) {
        // "tile:layout-3" leaves "3" to read, and the bare prefix leaves an empty text, which
        // gives nullopt.
        const auto number = readLayoutNumber(token.substr(layoutPrefix.size()));
        if (number) return layout(*number);
        return std::nullopt;
    }
    return std::nullopt;
}

bool operator==(const TileAction& a, const TileAction& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case TileAction::Kind::focus:
    case TileAction::Kind::move: return a.direction == b.direction;
    case TileAction::Kind::layout: return a.layoutNumber == b.layoutNumber;
    // The remaining kinds carry no payload, so a direction or number left in their fields does not
    // make two of them differ.
    default: return true;
    }
}

}  // namespace qb
