// How an installed skill file compares with the packaged skill text.
#pragma once

namespace qb {

enum class SkillInstallStatus {
    missing,   // no readable skill file
    current,   // exactly the packaged text
    outdated,  // any other text
};

}  // namespace qb
