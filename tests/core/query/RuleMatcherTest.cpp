/*
 * Checks which tile rule applies to a window, given its bundle and title, and which tile an app
 * gets at launch before any title exists. Rules are tried in file order and the first match wins;
 * a pattern that cannot be compiled or runs too long counts as no match, so the search goes on. A
 * RuleMatcher is built once from a configuration and asked many times, while the free functions
 * take the configuration on each call and must give the same answers.
 */
#include "core/query/RuleMatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/query/QueryFixture.h"

namespace qb {
namespace {

using testing::rule;
using testing::webApp;

// The order of the rules matters to the tests: the broken pattern stands before the working editor
// rules, the one for Notes stands before the catch-all, and the launch test erases a rule by its
// index.
QuillbayConfig ruleConfig() {
    QuillbayConfig config;
    config.apps = {webApp("mail", "Mail", "app.quillbay.web.mail", std::nullopt, "right-third"),
                   webApp("docs", "Documents", "app.quillbay.web.docs")};
    config.rules = {
        rule("broken", "org.example.editor", std::nullopt, "[unclosed", "fill"),
        rule("editor-notes", "org.example.editor", std::nullopt, "Notes", "left-half"),
        rule("editor", "org.example.editor", std::nullopt, "", "right-half"),
        rule("both", "org.example.term", std::string("mail"), std::nullopt, "top-half"),
        rule("mail-by-name", "", std::string("MAIL"), std::nullopt, "left-third"),
        rule("docs-by-slug-case", "", std::string("DOCS"), std::nullopt, "bottom-half"),
        rule("ghost", "", std::string("nothing"), std::nullopt, "fill"),
        rule("neither", "", std::nullopt, std::nullopt, "fill"),
        rule("anchored", "org.example.viewer", std::nullopt, "^Report \\d+$", "top-left"),
    };
    return config;
}

// The rules "ghost" and "neither" must not match anything: one names an app that is not
// configured, the other gives neither bundle nor app. The row with an empty bundle and title
// guards against an empty field being taken as equal.
TEST(RuleMatcher, FirstMatchingRuleInFileOrder) {
    const QuillbayConfig config = ruleConfig();
    const RuleMatcher matcher(config);
    // bundle, title, rule id (empty: none)
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"org.example.editor", "My Notes - Editor", "editor-notes"},  // the broken pattern is skipped
        {"org.example.editor", "my notes", "editor"},                 // case-sensitive
        {"org.example.Editor", "Notes", ""},                          // bundle compared exactly
        {"org.example.term", "anything", "both"},                     // decided by the bundle alone
        {"app.quillbay.web.mail", "Inbox", "mail-by-name"},
        {"app.quillbay.web.docs", "Draft", ""},  // "DOCS" is the slug in other case, and not the name
        {"org.example.viewer", "Report 12", "anchored"},
        {"org.example.viewer", "Old Report 12", ""},
        {"", "", ""},
    };
    for (const auto& [bundle, title, id] : cases) {
        const std::optional<TileRule> found = matcher.matchingRule(bundle, title);
        EXPECT_EQ(found ? found->id : "", id) << bundle << " / " << title;
        EXPECT_EQ(matchingRule(config, bundle, title), found);
    }
}

// A rule's app is compared with the slug exactly but with the name regardless of case. "DOCS"
// therefore matches through the name "Docs", and stops matching once the name is "Documents",
// although the slug is still "docs".
TEST(RuleMatcher, SlugInOtherCaseMatchesWhenItIsAlsoTheName) {
    QuillbayConfig config;
    config.apps = {webApp("docs", "Docs", "app.quillbay.web.docs")};
    config.rules = {rule("r", "", std::string("DOCS"), std::nullopt, "fill")};
    EXPECT_EQ(matchingRule(config, "app.quillbay.web.docs", "x")->id, "r");
    config.apps[0].spec.name = "Documents";
    EXPECT_EQ(matchingRule(config, "app.quillbay.web.docs", "x"), std::nullopt);
}

TEST(RuleMatcher, CatastrophicPatternHitsTheTimeLimitAndTheNextRuleWins) {
    QuillbayConfig config;
    config.rules = {rule("slow", "org.example.app", std::nullopt, "^(a+)+$", "left-half"),
                    rule("fallback", "org.example.app", std::nullopt, std::nullopt, "right-half")};
    const RuleMatcher matcher(config);
    // 2^40 paths without a limit; the limit turns the time-out into "no match".
    const std::string hostile = std::string(40, 'a') + "b";
    EXPECT_EQ(matcher.matchingRule("org.example.app", hostile)->id, "fallback");
    // A time-out applies to that one search only: the same matcher still uses the slow rule for a
    // title it can match quickly.
    EXPECT_EQ(matcher.matchingRule("org.example.app", "aaaa")->id, "slow");
}

TEST(RuleMatcher, OnlyTheBoundedStartOfALongTitleIsSearched) {
    QuillbayConfig config;
    config.rules = {rule("needle", "org.example.app", std::nullopt, "needle", "fill")};
    const RuleMatcher matcher(config);
    const std::string filler(RuleMatcher::maxTitleLength, 'x');
    // The needle lies within the searched start here; on the next line it begins just past it.
    EXPECT_TRUE(matcher.matchingRule("org.example.app", "needle" + filler));
    EXPECT_FALSE(matcher.matchingRule("org.example.app", filler + "needle"));
    // Code points, not bytes: a title of multi-byte letters keeps its first 1024 letters.
    const std::string wide = std::string(RuleMatcher::maxTitleLength - 6, 'x');
    std::string accented;
    // With 1024 as the limit this makes 1018 letters, and "needle" fills the last six places. In
    // bytes the title is 2 * 1018 + 6 = 2042 long, so a limit counted in bytes would cut the
    // needle off.
    for (std::size_t i = 0; i < RuleMatcher::maxTitleLength - 6; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(matcher.matchingRule("org.example.app", accented + "needle"));
    EXPECT_TRUE(matcher.matchingRule("org.example.app", wide + "needle"));
}

TEST(RuleMatcher, LaunchTilePrefersRulesThenTheWebAppTile) {
    QuillbayConfig config = ruleConfig();
    // A second app with the same bundle, to show that the first one in the list supplies the tile:
    // right-third, not fill.
    config.apps.push_back(webApp("mail2", "Mail 2", "app.quillbay.web.mail", std::nullopt, "fill"));
    // Index 4 is "mail-by-name". If it stayed, its left-third would win over the web app's own
    // tile. Inserting a rule earlier in ruleConfig shifts this index.
    config.rules.erase(config.rules.begin() + 4);  // drop the rule for Mail by name
    const RuleMatcher matcher(config);
    EXPECT_EQ(matcher.launchTile("org.example.editor"), "right-half");  // "Notes" needs a title
    EXPECT_EQ(matcher.launchTile("app.quillbay.web.mail"), "right-third");
    EXPECT_EQ(matcher.launchTile("app.quillbay.web.docs"), std::nullopt);  // the search stops at Docs
    EXPECT_EQ(matcher.launchTile("org.example.none"), std::nullopt);
    EXPECT_EQ(launchTile(config, "org.example.term"), "top-half");
}

}  // namespace
}  // namespace qb
