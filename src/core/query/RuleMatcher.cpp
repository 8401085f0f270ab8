// Placement-rule matching with precompiled, time-limited ICU patterns; see RuleMatcher.h.
#include "core/query/RuleMatcher.h"

#include "core/base/Icu.h"
#include "core/base/UnicodeText.h"

namespace qb {

namespace {

// The first `limit` code points of the title in UTF-16; ill-formed UTF-8 reads as U+FFFD.
std::u16string boundedTitle(std::string_view title, std::size_t limit) {
    std::u16string text = Icu::utf16(title);
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t end = 0;
    // Counts code points, not UTF-16 units, so the cut never splits a surrogate pair: a title of
    // 2000 emoji is cut to 1024 of them, which is 2048 units. It stops at the end of a shorter
    // title.
    U16_FWD_N(text.data(), end, length, static_cast<std::int32_t>(limit));
    if (end < length) text.resize(static_cast<std::size_t>(end));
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
        // Starts as a rule that accepts any title: usable with a null pattern. Only a non-empty
        // title pattern changes that below.
        CompiledRule compiled{rule, std::nullopt, nullptr, true};
        // The app name is looked up only when the rule has no bundle identifier of its own. If no
        // web app bears the name, the field stays empty and the rule can match no window.
        if (rule.bundleIdentifier.empty() && rule.app) compiled.webAppBundle = webAppBundle(apps_, *rule.app);
        if (rule.titlePattern && !rule.titlePattern->empty()) {
            const Icu::Functions& icu = Icu::functions();
            const std::u16string source = Icu::utf16(*rule.titlePattern);
            UErrorCode status = U_ZERO_ERROR;
            UParseError where{};
            std::shared_ptr<URegularExpression> pattern(
                icu.uregex_open(reinterpret_cast<const UChar*>(source.data()), static_cast<std::int32_t>(source.size()), 0,
                                &where, &status),
                icu.uregex_close);
            // The rule keeps its place in the list but is marked unusable. Leaving only the null
            // pattern would turn a broken pattern into one that matches every title.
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
    // ICU keeps a pointer to this buffer instead of copying it, so the text must outlive the
    // matcher; declaring it first ensures that, as locals are destroyed in reverse order.
    const std::u16string text = boundedTitle(title, maxTitleLength);
    const Icu::Functions& icu = Icu::functions();
    UErrorCode status = U_ZERO_ERROR;
    // A matcher per call: the clone shares the compiled pattern, which stays immutable.
    const std::unique_ptr<URegularExpression, decltype(icu.uregex_close)> matcher(
        icu.uregex_clone(rule.pattern.get(), &status), icu.uregex_close);
    if (U_FAILURE(status) || !matcher) return false;
    icu.uregex_setText(matcher.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<std::int32_t>(text.size()),
                       &status);
    // ICU calls do nothing once status holds a failure, so one check after both calls covers
    // setting the text and the limit.
    icu.uregex_setTimeLimit(matcher.get(), timeLimit_, &status);
    if (U_FAILURE(status)) return false;
    // A fresh clone searches from the start of the text and accepts a match at any position, so
    // the pattern "box" is found in "Inbox".
    const bool found = icu.uregex_findNext(matcher.get(), &status);
    // U_REGEX_TIME_OUT or a stack overflow counts as no match, never as a hang.
    return U_SUCCESS(status) && found;
}

std::optional<TileRule> RuleMatcher::matchingRule(std::string_view bundleIdentifier, std::string_view title) const {
    return matchingRule([&](std::string_view app) { return app == bundleIdentifier; }, title);
}

std::optional<TileRule> RuleMatcher::matchingRule(const std::function<bool(std::string_view)>& isApp,
                                                  std::string_view title) const {
    for (const CompiledRule& compiled : rules_) {
        // A rule's own bundle identifier takes precedence: when it is set but is not the window's
        // app, the web app name is not tried as a second chance.
        if (!compiled.rule.bundleIdentifier.empty()) {
            if (!isApp(compiled.rule.bundleIdentifier)) continue;
        } else if (!compiled.webAppBundle || !isApp(*compiled.webAppBundle)) {
            continue;
        }
        // A title that does not match moves on to the next rule, so a specific rule can stand
        // before a general one for the same app.
        if (titleMatches(compiled, title)) return compiled.rule;
    }
    return std::nullopt;
}

std::optional<std::string> RuleMatcher::launchTile(std::string_view bundleIdentifier) const {
    // The title is taken as empty at launch, so a rule with the pattern "Inbox" is passed over,
    // while one without a pattern or with "^$" applies. A matching rule ends the lookup before the
    // web app's tile is considered.
    if (std::optional<TileRule> rule = matchingRule(bundleIdentifier, "")) return rule->tile;
    for (const WebAppRecord& app : apps_) {
        if (app.spec.bundleIdentifier == bundleIdentifier) return app.spec.tile;
    }
    return std::nullopt;
}

std::optional<TileRule> matchingRule(const QuillbayConfig& config, std::string_view bundleIdentifier,
                                     std::string_view title) {
    // The temporary matcher is gone after this statement; the result stays valid because the rule
    // is returned by value.
    return RuleMatcher(config).matchingRule(bundleIdentifier, title);
}

std::optional<std::string> launchTile(const QuillbayConfig& config, std::string_view bundleIdentifier) {
    return RuleMatcher(config).launchTile(bundleIdentifier);
}

}  // namespace qb
