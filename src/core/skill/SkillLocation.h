// One agent folder offered for the skill file, and whether it can take it.
#pragma once

#include <string>

namespace qb {

struct SkillLocation {
    std::string folder;  // exactly as listed, "~" not expanded
    bool present = false;

    friend bool operator==(const SkillLocation&, const SkillLocation&) = default;
};

}  // namespace qb
