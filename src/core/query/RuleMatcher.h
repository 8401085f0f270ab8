// Finds the placement rule for a new window. Title patterns are ICU regular expressions,
// compiled once when the matcher is built from a loaded configuration; a pattern that does not
// compile disables its rule silently. Window titles come from other programs, so each match
// runs under a time limit and on at most `maxTitleLength` code points of the title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/QuillbayConfig.h"

struct URegularExpression;

namespace qb {

class RuleMatcher {
public:
    // Titles longer than this are matched on their first `maxTitleLength` code points.
    static constexpr std::size_t maxTitleLength = 1024;
    // The match engine's step limit (roughly milliseconds) for one title pattern.
    static constexpr std::int32_t defaultTimeLimit = 50;

    // Compiles every non-empty title pattern of `config.rules` and keeps what matching needs.
    explicit RuleMatcher(const QuillbayConfig& config, std::int32_t timeLimit = defaultTimeLimit);

    // The first rule, in file order, whose app matches and whose title pattern is absent, empty
    // or found somewhere in the title (case-sensitive, unanchored). The app matches when the
    // rule's bundle identifier equals `bundleIdentifier`; a rule without one matches through
    // `app`: the first web app whose slug equals it exactly or whose name equals it ignoring
    // case, when that app's bundle identifier equals `bundleIdentifier`. A pattern that did not
    // compile, or whose match hits the time limit or fails, never matches. Never throws.
    std::optional<TileRule> matchingRule(std::string_view bundleIdentifier, std::string_view title) const;
    // The same, with the app a rule names tested by `isApp` (given the rule's bundle
    // identifier, or that of the web app it names) instead of by equality: a window belongs
    // to an app by more than one name.
    std::optional<TileRule> matchingRule(const std::function<bool(std::string_view)>& isApp,
                                         std::string_view title) const;

    // The tile for a window at launch: the rule matching an empty title, else the tile of the
    // first web app with that bundle identifier (possibly none), else nothing. Never throws.
    std::optional<std::string> launchTile(std::string_view bundleIdentifier) const;

private:
    struct CompiledRule {
        TileRule rule;
        std::optional<std::string> webAppBundle;          // the bundle of the web app `app` names
        // The compiled pattern, never matched itself: each match runs on a clone, so the
        // matcher can be used from several threads. Null: any title.
        std::shared_ptr<URegularExpression> pattern;
        bool usable = true;                                // false: the pattern did not compile
    };

    bool titleMatches(const CompiledRule& rule, std::string_view title) const;

    std::vector<CompiledRule> rules_;
    std::vector<WebAppRecord> apps_;
    std::int32_t timeLimit_;
};

// One-off form of RuleMatcher(config).matchingRule(...): compiles the patterns on every call,
// so long-lived callers keep a RuleMatcher per loaded configuration instead.
std::optional<TileRule> matchingRule(const QuillbayConfig& config, std::string_view bundleIdentifier,
                                     std::string_view title);

// One-off form of RuleMatcher(config).launchTile(...).
std::optional<std::string> launchTile(const QuillbayConfig& config, std::string_view bundleIdentifier);

}  // namespace qb
