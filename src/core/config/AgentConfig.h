// Where the coding-agent skill file is installed, and the skill folders the user added.
#pragma once

#include <string>
#include <vector>

namespace qb {

struct AgentConfig {
    std::vector<std::string> installed;      // each folder once, in the order installed
    std::vector<std::string> customFolders;  // besides the built-in list

    friend bool operator==(const AgentConfig&, const AgentConfig&) = default;
};

}  // namespace qb
