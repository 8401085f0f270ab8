// The grant file on disk; see AccessibilityGrantDisk.h.
#include "core/setup/AccessibilityGrantDisk.h"

#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"

namespace qb::AccessibilityGrantDisk {

std::optional<std::string> load(const std::string& path) {
    const std::optional<std::string> text = RegularFile::read(path);
    if (!text || !Utf8::isValid(*text)) return std::nullopt;
    // Trimming removes the line feed that save appends, so "b12" is written as "b12\n" and loads
    // as "b12". An empty build is written as a lone line feed and loads as nothing, just like a
    // missing file.
    std::string build(UnicodeText::trimmed(*text));
    if (build.empty()) return std::nullopt;
    return build;
}

void save(const std::string& build, const std::string& path) {
    AtomicFile::write(build + "\n", path, 0644);
}

}  // namespace qb::AccessibilityGrantDisk
