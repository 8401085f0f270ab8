// Look-ups into property-list values.
#include "core/web/PlistValue.h"

namespace qb {

// Scans entries in order and returns pointers into the tree, valid only while it lives unchanged,
// whereas stringFor returns a copy.
const PlistValue* PlistValue::find(std::string_view key) const {
    const Dict* dict = asDict();
    if (!dict) return nullptr;
    for (const PlistEntry& entry : *dict) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

std::optional<std::string> PlistValue::stringFor(std::string_view key) const {
    const PlistValue* found = find(key);
    if (!found || !found->asString()) return std::nullopt;
    return *found->asString();
}

// Kinds must match too: integer 1 differs from real 1.
bool operator==(const PlistValue& a, const PlistValue& b) { return a.value == b.value; }

}  // namespace qb
