// Reading a chord's token into the action it fires.
#include "engine/TapAction.h"

namespace qb {

TapAction TapAction::fromToken(std::string_view token) {
    if (auto action = TileAction::fromToken(token)) return tile(*action);
    return TapAction::token(std::string(token));
}

}  // namespace qb
