// Placement-rule matching with precompiled, time-limited ICU patterns; see RuleMatcher.h.
#include "core/query/RuleMatcher.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "core/base/UnicodeText.h"

namespace qb {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The first `limit` code points of the title; ill-formed UTF-8 reads as U+FFFD.
icu::UnicodeString boundedTitle(std::string_view title, std::size_t limit) {
    icu::UnicodeString text = unicode(title);
    const int32_t end = text.moveIndex32(0, static_cast<int32_t>(limit));
    if (end < text.length()) text.truncate(end);
    return text;
}

// The bundle identifier of the web app a rule's `app` names, if any.
std::optional<std::string> webAppBundle(const std::vector<WebAppRecord>& apps, const std::string& name) {
    for (const WebAppRecord& app : apps) {
        if (app.slug == name || UnicodeText::equalIgnoringCase(app.spec.name, name)) return app.spec.bundleIdentifier;
    }
    return std::nullopt;
}

}  // namespace

RuleMatcher::RuleMatcher(const QuillbayConfig& config, std::int32_t timeLimit)
    : apps_(config.apps), timeLimit_(timeLimit) {
    rules_.reserve(config.rules.size());
    for (const TileRule& rule : config.rules) {
        CompiledRule compiled{rule, std::nullopt, nullptr, true};
        if (rule.bundleIdentifier.empty() && rule.app) compiled.webAppBundle = webAppBundle(apps_, *rule.app);
        if (rule.titlePattern && !rule.titlePattern->empty()) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError where{};
            std::unique_ptr<icu::RegexPattern> pattern(
                icu::RegexPattern::compile(unicode(*rule.titlePattern), 0, where, status));
            if (U_FAILURE(status) || !pattern) {
                compiled.usable = false;
            } else {
                compiled.pattern = std::move(pattern);
            }
        }
        rules_.push_back(std::move(compiled));
    }
}

bool RuleMatcher::titleMatches(const CompiledRule& rule, std::string_view title) const {
    if (!rule.usable) return false;
    if (!rule.pattern) return true;
    const icu::UnicodeString text = boundedTitle(title, maxTitleLength);
    UErrorCode status = U_ZERO_ERROR;
    // A matcher per call: the compiled pattern is shared and stays immutable.
    std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(text, status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->setTimeLimit(timeLimit_, status);
    if (U_FAILURE(status)) return false;
    const bool found = matcher->find(status);
    // U_REGEX_TIME_OUT or a stack overflow counts as no match, never as a hang.
    return U_SUCCESS(status) && found;
}

std::optional<TileRule> RuleMatcher::matchingRule(std::string_view bundleIdentifier, std::string_view title) const {
    for (const CompiledRule& compiled : rules_) {
        if (!compiled.rule.bundleIdentifier.empty()) {
            if (compiled.rule.bundleIdentifier != bundleIdentifier) continue;
        } else if (!compiled.webAppBundle || *compiled.webAppBundle != bundleIdentifier) {
            continue;
        }
        if (titleMatches(compiled, title)) return compiled.rule;
    }
    return std::nullopt;
}

std::optional<std::string> RuleMatcher::launchTile(std::string_view bundleIdentifier) const {
    if (std::optional<TileRule> rule = matchingRule(bundleIdentifier, "")) return rule->tile;
    for (const WebAppRecord& app : apps_) {
        if (app.spec.bundleIdentifier == bundleIdentifier) return app.spec.tile;
    }
    return std::nullopt;
}

std::optional<TileRule> matchingRule(const QuillbayConfig& config, std::string_view bundleIdentifier,
                                     std::string_view title) {
    return RuleMatcher(config).matchingRule(bundleIdentifier, title);
}

std::optional<std::string> launchTile(const QuillbayConfig& config, std::string_view bundleIdentifier) {
    return RuleMatcher(config).launchTile(bundleIdentifier);
}

}  // namespace qb
