// Lookup and decoding of the packaged resources.
#include "core/skill/BundledResources.h"

#include "core/base/Utf8.h"
#include "core/json/JSONReader.h"
#include "core/skill/PackagedFiles.h"
#include "core/web/FallbackIcon.h"

namespace qb::BundledResources {

// Passes packaged texts on as owned strings and turns failures into empty results, so callers need
// no error handling for a broken resource. Both skill functions go through the lookup here, which
// also checks the name's form and the UTF-8; the folder list is then parsed as JSON on each call.
// The icon comes from its own generator instead.
std::optional<std::string> load(std::string_view name) {
    auto dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    auto bytes = PackagedFiles::find(name);
    if (!bytes || !Utf8::isValid(*bytes)) return std::nullopt;
    return std::string(*bytes);
}

std::string skillText() { return load("SKILL.md").value_or(std::string()); }

std::vector<std::string> skillFolders() {
    auto text = load("skill-folders.json");
    if (!text) return {};
    try {
        JSONValue root = JSONReader::parse(*text);
        const JSONValue* folders = root.find("folders");
        if (!folders || !folders->arrayValue()) return {};
        std::vector<std::string> result;
        for (const auto& folder : *folders->arrayValue()) {
            const std::string* value = folder.stringValue();
            // One entry that is not a string empties the whole result; the folders read before it
            // are dropped too.
            if (!value) return {};
            result.push_back(*value);
        }
        return result;
    } catch (...) {
        return {};
    }
}

std::vector<std::uint8_t> fallbackIcon() {
    try {
        return FallbackIcon::icns();
    } catch (...) {
        return {};
    }
}

}  // namespace qb::BundledResources
