// One agent folder of the skill list, with whether it can take the skill file and how the
// installed file compares with the packaged one.
#pragma once

#include <string>

#include "core/skill/SkillInstallStatus.h"

namespace qb {

struct SkillRow {
    std::string folder;  // as configured, "~" not expanded; the row's identity
    bool present = false;
    SkillInstallStatus status = SkillInstallStatus::missing;

    friend bool operator==(const SkillRow&, const SkillRow&) = default;
};

}  // namespace qb
