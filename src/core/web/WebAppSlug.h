// The short key and bundle identifier of a web app, derived from its display name.
#pragma once

#include <string>
#include <string_view>

namespace qb {

// The web app's slug: `name` lower-cased (full Unicode), then walked by user-perceived
// characters; letters and numbers (any script) are kept, every run of other characters between
// two kept ones becomes one "-". Leading and trailing runs vanish. Empty result: "app".
// Invalid UTF-8 is read as U+FFFD (which is neither letter nor number).
std::string slugify(std::string_view name);

// "app.quillbay.web." followed by the slug, unchanged.
std::string bundleIdentifier(std::string_view slug);

}  // namespace qb
