// Which app a piece of user text names: a web app of the configuration, or a bundle identifier.
// The command router and layouts resolve their app arguments with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/appid/AppDirectory.h"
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
// ignoring case wins; otherwise the app id AppIds::resolve finds for it among `apps` (a
// desktop-file name always gives its id, with or without `apps`); otherwise a text with a "."
// and neither white space nor "/" is taken as it is; otherwise nothing. Never throws.
std::optional<ResolvedTarget> resolveTarget(std::string_view text, const QuillbayConfig& config,
                                            AppDirectory* apps = nullptr);

// resolveTarget for many texts against one configuration, which must outlive it: the web apps'
// names are folded once, so each text costs one lookup instead of a comparison with every app.
class TargetResolver {
public:
    explicit TargetResolver(const QuillbayConfig& config);
    std::optional<ResolvedTarget> resolve(std::string_view text) const;

private:
    const QuillbayConfig& config_;
    bool indexed_ = false;  // every slug, name and bundle identifier is ASCII
    std::unordered_map<std::string, std::size_t> first_;  // lowercased name -> first app with it
};

}  // namespace qb
