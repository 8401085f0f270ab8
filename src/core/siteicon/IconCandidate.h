// One possible icon of a website, as announced by its page or its manifest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

struct IconCandidate {
    std::string url;                  // absolute http or https address of the icon
    std::optional<std::int64_t> size; // largest width announced, in pixels
    std::string rel;                  // the link's rel lower-cased; "manifest" for the page's
                                      // manifest link, "manifest-icon" for a manifest's icon

    friend bool operator==(const IconCandidate&, const IconCandidate&) = default;
};

}  // namespace qb
