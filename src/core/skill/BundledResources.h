// The packaged resources of the core: the skill text, the agent folders offered for it and
// the fallback web-app icon. They are compiled into the library, so no install can lose them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::BundledResources {

// The text of a packaged resource named "<base>.<extension>" ("SKILL.md", "skill-folders.json");
// none for a name without "." or with an empty part, for an unknown resource or one that is
// not UTF-8 text.
std::optional<std::string> load(std::string_view name);

// SKILL.md, or the empty text.
std::string skillText();

// The "folders" array of skill-folders.json; empty when the resource is missing, is not JSON,
// is not an object or "folders" is not an array of strings.
std::vector<std::string> skillFolders();

// FallbackIcon.icns; empty when it cannot be made.
std::vector<std::uint8_t> fallbackIcon();

}  // namespace qb::BundledResources
