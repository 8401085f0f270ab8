// Target lookup; see ResolvedTarget.h.
#include "core/query/ResolvedTarget.h"

#include <algorithm>

#include "core/appid/AppIds.h"
#include "core/base/UnicodeText.h"

namespace qb {

namespace {

// A trimmed text that names no web app: a bundle identifier when it looks like one.
std::optional<ResolvedTarget> bundleNamed(std::string_view wanted) {
    if (wanted.find('.') != std::string_view::npos && wanted.find('/') == std::string_view::npos &&
        !UnicodeText::containsWhitespace(wanted)) {
        return ResolvedTarget::bundle(std::string(wanted));
    }
    return std::nullopt;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<ResolvedTarget> resolveTarget(std::string_view text, const QuillbayConfig& config, AppDirectory* apps) {
    const std::string_view wanted = UnicodeText::trimmed(text);
    // Empty text names nothing, even when a web app has an empty field.
    if (wanted.empty()) return std::nullopt;
    for (const WebAppRecord& app : config.apps) {
        if (UnicodeText::equalIgnoringCase(app.slug, wanted) || UnicodeText::equalIgnoringCase(app.spec.name, wanted) ||
            UnicodeText::equalIgnoringCase(app.spec.bundleIdentifier, wanted)) {
            return ResolvedTarget::webApp(app);
        }
    }
    static const std::vector<InstalledApp> none;
    const auto installed = apps ? apps->installed() : nullptr;
    const std::vector<WindowIdentity> windows = apps ? apps->windows() : std::vector<WindowIdentity>{};
    if (auto id = AppIds::resolve(wanted, installed ? *installed : none, windows)) {
        return ResolvedTarget::bundle(std::move(*id));
    }
    return bundleNamed(wanted);
}

TargetResolver::TargetResolver(const QuillbayConfig& config) : config_(config) {
    // Texts outside ASCII can fold to ASCII ones (the Kelvin sign to "k"), so only a
    // configuration of ASCII names is indexed by their lowercase forms.
    for (const WebAppRecord& app : config.apps) {
        if (!isAscii(app.slug) || !isAscii(app.spec.name) || !isAscii(app.spec.bundleIdentifier)) return;
    }
    first_.reserve(config.apps.size() * 3);
    for (std::size_t i = 0; i < config.apps.size(); ++i) {
        const WebAppRecord& app = config.apps[i];
        for (const std::string* name : {&app.slug, &app.spec.name, &app.spec.bundleIdentifier}) {
            first_.emplace(UnicodeText::lowercased(*name), i);
        }
    }
    indexed_ = true;
}

std::optional<ResolvedTarget> TargetResolver::resolve(std::string_view text) const {
    const std::string_view wanted = UnicodeText::trimmed(text);
    if (!indexed_ || !isAscii(wanted)) return resolveTarget(text, config_);
    if (wanted.empty()) return std::nullopt;
    const auto found = first_.find(UnicodeText::lowercased(wanted));
    if (found != first_.end()) return ResolvedTarget::webApp(config_.apps[found->second]);
    return bundleNamed(wanted);
}

}  // namespace qb
