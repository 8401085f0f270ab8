// A saved layout: apps paired with the tiles they take.
#pragma once

#include <string>
#include <vector>

namespace qb {

struct LayoutAssignment {
    std::string target;  // an app in any form the target lookup accepts
    std::string tile;    // tile slot name

    friend bool operator==(const LayoutAssignment&, const LayoutAssignment&) = default;
};

struct Layout {
    std::string name;  // the name of its table [layouts.<name>]
    std::vector<LayoutAssignment> assignments;

    const std::string& id() const { return name; }
    friend bool operator==(const Layout&, const Layout&) = default;
};

}  // namespace qb
