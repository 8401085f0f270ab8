// Which app a piece of user text names: a web app of the configuration, or a bundle identifier.
// The command router and layouts resolve their app arguments with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/config/QuillbayConfig.h"

namespace qb {

struct ResolvedTarget {
    // A web app of the configuration, or a bundle identifier (the trimmed text).
    std::variant<WebAppRecord, std::string> value;

    static ResolvedTarget webApp(WebAppRecord app) { return {std::move(app)}; }
    static ResolvedTarget bundle(std::string identifier) { return {std::move(identifier)}; }

    const WebAppRecord* webAppValue() const { return std::get_if<WebAppRecord>(&value); }
    const std::string* bundleValue() const { return std::get_if<std::string>(&value); }

    // The bundle identifier the target stands for: the web app's own, or the identifier itself.
    const std::string& bundleIdentifier() const {
        const WebAppRecord* app = webAppValue();
        return app ? app->spec.bundleIdentifier : *bundleValue();
    }

    friend bool operator==(const ResolvedTarget&, const ResolvedTarget&) = default;
};

// The text is trimmed; the first web app whose slug, name or bundle identifier equals it
// ignoring case wins; otherwise a text with a "." and neither white space nor "/" is taken as
// a bundle identifier; otherwise nothing. Never throws.
std::optional<ResolvedTarget> resolveTarget(std::string_view text, const QuillbayConfig& config);

}  // namespace qb
