// Readable test failures for TapAction: "tile:fill" or "token com.example.mail".
#pragma once

#include <ostream>

#include "engine/TapAction.h"

namespace qb {

inline void PrintTo(const TapAction& action, std::ostream* out) {
    if (const TileAction* tile = action.tileAction()) {
        *out << "tile " << tile->token();
    } else {
        *out << "token " << *action.tokenText();
    }
}

}  // namespace qb
