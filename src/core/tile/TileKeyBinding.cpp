// Text names of the binding groups.
#include "core/tile/TileKeyBinding.h"

namespace qb {

std::string_view tileKeyGroupName(TileKeyGroup group) {
    switch (group) {
    case TileKeyGroup::focus: return "focus";
    case TileKeyGroup::move: return "move";
    case TileKeyGroup::layout: return "layout";
    case TileKeyGroup::more: return "more";
    }
    return "more";
}

}  // namespace qb
