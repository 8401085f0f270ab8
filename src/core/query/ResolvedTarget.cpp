// Target lookup; see ResolvedTarget.h.
#include "core/query/ResolvedTarget.h"

#include "core/base/UnicodeText.h"

namespace qb {

std::optional<ResolvedTarget> resolveTarget(std::string_view text, const QuillbayConfig& config) {
    const std::string_view wanted = UnicodeText::trimmed(text);
    // Empty text names nothing, even when a web app has an empty field.
    if (wanted.empty()) return std::nullopt;
    for (const WebAppRecord& app : config.apps) {
        if (UnicodeText::equalIgnoringCase(app.slug, wanted) || UnicodeText::equalIgnoringCase(app.spec.name, wanted) ||
            UnicodeText::equalIgnoringCase(app.spec.bundleIdentifier, wanted)) {
            return ResolvedTarget::webApp(app);
        }
    }
    if (wanted.find('.') != std::string_view::npos && wanted.find('/') == std::string_view::npos &&
        !UnicodeText::containsWhitespace(wanted)) {
        return ResolvedTarget::bundle(std::string(wanted));
    }
    return std::nullopt;
}

}  // namespace qb
