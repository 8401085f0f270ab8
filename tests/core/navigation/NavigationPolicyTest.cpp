// Every link and popup decision of a web app, as tables of address → decision.
#include "core/navigation/NavigationPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

using NavigationPolicy::decideLink;
using NavigationPolicy::decidePopupNavigation;

// Checks where a web app's links and popups go: into the current view, into a popup, or out to the
// system. decideLink weighs the target, the kind of window and frame, and who started the
// navigation, and the first rule that fits wins. A new window without an address yet is deferred,
// and decidePopupNavigation then judges the addresses that follow until one settles it. The
// smaller predicates for own origin, blank pages, sign-in pages and system links have tables of
// their own. This address is the web app's home in most of the tables.
constexpr std::string_view home = "https://mail.example.com/inbox";

TEST(NavigationPolicyTest, DecideLink) {
    // The fields stand in the order in which decideLink takes them after the home address.
    struct Case {
        const char* target;
        bool newWindow;
        bool mainFrame;
        LinkActivation activation;
        LinkDecision expected;
    };
    constexpr auto user = LinkActivation::userLink;
    constexpr auto script = LinkActivation::scriptOrRedirect;
    const Case cases[] = {
        // Rule 2: blank new-window targets wait for their first address.
        {"about:blank", true, true, user, LinkDecision::deferPopup},
        {"", true, true, user, LinkDecision::deferPopup},
        {"  ABOUT:BLANK#x \n", true, false, script, LinkDecision::deferPopup},
        // Rule 3: unparsable or scheme-less targets.
        {"https://exa mple.com/", false, true, user, LinkDecision::loadInPlace},
        {"http://[oops/", true, true, user, LinkDecision::loadInPlace},
        {"/relative/path", true, true, user, LinkDecision::loadInPlace},
        {"", false, true, user, LinkDecision::loadInPlace},
        // Rule 4: schemes of the web view itself.
        {"javascript:void(0)", false, true, user, LinkDecision::loadInPlace},
        {"javascript:void(0)", true, true, user, LinkDecision::openPopup},
        {"about:blank", false, true, user, LinkDecision::loadInPlace},
        {"blob:https://mail.example.com/1234", true, false, script, LinkDecision::openPopup},
        {"data:text/plain,hi", false, true, user, LinkDecision::loadInPlace},
        {"srcdoc:x", false, false, user, LinkDecision::loadInPlace},
        // Rule 5: other schemes go to the system, whatever the frame.
        {"mailto:someone@example.com", false, true, user, LinkDecision::openExternally},
        {"tel:+15550100", false, false, script, LinkDecision::openExternally},
        {"MAILTO:someone@example.com", true, true, user, LinkDecision::openExternally},
        {"zoommtg://zoom.us/join?confno=1", false, true, script, LinkDecision::openExternally},
        // Rule 6: sub-frames load in place.
        {"https://elsewhere.org/", false, false, user, LinkDecision::loadInPlace},
        {"http://elsewhere.org/", true, false, user, LinkDecision::loadInPlace},
        // Rule 7: new windows to web addresses become popups, on-site or not.
        {"https://elsewhere.org/", true, true, user, LinkDecision::openPopup},
        {"https://mail.example.com/compose", true, true, script, LinkDecision::openPopup},
        // Rule 8: sign-in pages stay inside.
        {"https://accounts.google.com/o/oauth2/v2/auth?client_id=1", false, true, user, LinkDecision::loadInPlace},
        {"https://github.com/login", false, true, user, LinkDecision::loadInPlace},
        // Rule 9: scripts and redirects load in place.
        {"https://elsewhere.org/", false, true, script, LinkDecision::loadInPlace},
        // Rule 10: the user's links leave the site, not the site's own pages.
        {"https://elsewhere.org/", false, true, user, LinkDecision::openExternally},
        {"https://www.mail.example.com/a", false, true, user, LinkDecision::loadInPlace},
        {"https://MAIL.example.com/a", false, true, user, LinkDecision::loadInPlace},
        {"http://mail.example.com:8080/a", false, true, user, LinkDecision::loadInPlace},
        {"https://sub.mail.example.com/", false, true, user, LinkDecision::openExternally},
        {"https://example.com/", false, true, user, LinkDecision::openExternally},
        {"  https://elsewhere.org/  ", false, true, user, LinkDecision::openExternally},
    };
    for (const Case& c : cases) {
        // The flags are printed too, since the same target appears in several rows with different
        // answers.
        EXPECT_EQ(decideLink(home, c.target, c.newWindow, c.mainFrame, c.activation), c.expected)
            << "'" << c.target << "' newWindow=" << c.newWindow << " mainFrame=" << c.mainFrame;
    }
}

TEST(NavigationPolicyTest, TheHomeAddressWithWwwMatchesTheBareHost) {
    EXPECT_EQ(decideLink("https://www.example.com/", "https://example.com/x", false, true, LinkActivation::userLink),
              LinkDecision::loadInPlace);
    EXPECT_EQ(decideLink("https://example.com/", "https://www.example.com/x", false, true, LinkActivation::userLink),
              LinkDecision::loadInPlace);
    // One "www." only.
    EXPECT_EQ(decideLink("https://example.com/", "https://www.www.example.com/", false, true, LinkActivation::userLink),
              LinkDecision::openExternally);
    // A home address that does not parse makes nothing off-site.
    EXPECT_EQ(decideLink("not a url", "https://elsewhere.org/", false, true, LinkActivation::userLink),
              LinkDecision::loadInPlace);
}

TEST(NavigationPolicyTest, HostsCompareInTheirAsciiForm) {
    // The engine reports the ASCII form of a host the user stored in Unicode.
    EXPECT_EQ(decideLink("https://bücher.example/", "https://xn--bcher-kva.example/kasse", false, true,
                         LinkActivation::userLink),
              LinkDecision::loadInPlace);
    EXPECT_EQ(decideLink("https://xn--bcher-kva.example/", "https://www.BÜCHER.example/", false, true,
                         LinkActivation::userLink),
              LinkDecision::loadInPlace);
    // The same name under another top-level domain is a different host.
    EXPECT_EQ(decideLink("https://bücher.example/", "https://xn--bcher-kva.other/", false, true,
                         LinkActivation::userLink),
              LinkDecision::openExternally);
}

TEST(NavigationPolicyTest, OwnOrigin) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://mail.example.com/other/page?q=1", true},
        {"https://MAIL.example.com:443/", true},
        {"https://www.mail.example.com/", false},     // "www." makes another host
        {"http://mail.example.com/", false},          // another scheme
        {"https://mail.example.com:8443/", false},    // another port
        {"https://other.mail.example.com/", false},   // another host
        {"https://example.com/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& [url, own] : cases) EXPECT_EQ(NavigationPolicy::isOwnOrigin(home, url), own) << url;
    // The missing slash at the end does not matter, while the next port up is already another
    // origin.
    EXPECT_TRUE(NavigationPolicy::isOwnOrigin("http://127.0.0.1:8733/", "http://127.0.0.1:8733"));
    EXPECT_FALSE(NavigationPolicy::isOwnOrigin("http://127.0.0.1:8733/", "http://127.0.0.1:8734/"));
    EXPECT_TRUE(NavigationPolicy::isOwnOrigin("http://example.com/", "http://example.com:80/"));
    EXPECT_FALSE(NavigationPolicy::isOwnOrigin("https://www.example.com/", "https://example.com/"));
    EXPECT_TRUE(NavigationPolicy::isOwnOrigin("https://www.example.com/", "https://WWW.example.com/x"));
    // A home address that does not parse owns nothing, whereas decideLink treats nothing as
    // off-site in that case.
    EXPECT_FALSE(NavigationPolicy::isOwnOrigin("not a url", "https://mail.example.com/"));
}

TEST(NavigationPolicyTest, DecidePopupNavigation) {
    // Any about: address and any text that does not parse leave the popup waiting. Web addresses
    // and the web view's own schemes settle it as a popup, on-site or not, and the remaining
    // schemes go to the system.
    const std::pair<const char*, PopupFollowUp> cases[] = {
        {"about:blank", PopupFollowUp::waiting},
        {"", PopupFollowUp::waiting},
        {"  about:blank?x ", PopupFollowUp::waiting},
        {"about:srcdoc", PopupFollowUp::waiting},
        {"not a url", PopupFollowUp::waiting},
        {"/no/scheme", PopupFollowUp::waiting},
        {"https://elsewhere.org/", PopupFollowUp::keep},
        {"HTTP://mail.example.com/", PopupFollowUp::keep},
        {"blob:https://a/1", PopupFollowUp::keep},
        {"javascript:void(0)", PopupFollowUp::keep},
        {"data:text/plain,x", PopupFollowUp::keep},
        {"mailto:someone@example.com", PopupFollowUp::openExternally},
        {"slack://open", PopupFollowUp::openExternally},
    };
    for (const auto& [target, expected] : cases) {
        EXPECT_EQ(decidePopupNavigation(home, target), expected) << target;
        // The target alone decides.
        EXPECT_EQ(decidePopupNavigation("https://other.org/", target), expected) << target;
    }
}

TEST(NavigationPolicyTest, BlankNavigation) {
    // Letter case is ignored, and a single slash, a query or a fragment may follow.
    for (const char* text : {"", "about:blank", "About:Blank", "about:blank/", "about:blank?a=1", "about:blank#top"})
        EXPECT_TRUE(NavigationPolicy::isBlankNavigation(text)) << text;
    // The text is taken as it stands: a lone space is not blank here, although decideLink and
    // decidePopupNavigation accept blank addresses with spaces around them. about:srcdoc is not
    // blank either, yet it keeps a popup waiting.
    for (const char* text : {" ", "about:blankx", "about:blank//", "about:srcdoc", "https://a/"})
        EXPECT_FALSE(NavigationPolicy::isBlankNavigation(text)) << text;
}

TEST(NavigationPolicyTest, AuthNavigation) {
    for (const char* text : {
             "https://accounts.google.com/signin",
             "https://www.accounts.google.com/",
             "https://LOGIN.microsoftonline.com/common/oauth2/v2.0/authorize",
             "https://appleid.apple.com/auth/authorize",
             "https://idmsa.apple.com/",
             "https://github.com/login",
             "https://github.com/login/oauth/authorize",
             "https://github.com/session",
             "https://gist.github.com/session/new",
             "https://github.com/LOGIN",
             "https://sso.example.org/oauth2/authorize",
             "https://sso.example.org/v1/Authorize",
             "https://sso.example.org/x?client_id=abc",
             "https://sso.example.org/x?Redirect_URI=https%3A%2F%2Fa",
             "https://sso.example.org/x?response_type=code",
             "https://sso.example.org/x?code_challenge=q&y=1",
             "https://sso.example.org/%6Fauth",
             "  https://accounts.google.com/  ",
         })
        EXPECT_TRUE(NavigationPolicy::isAuthNavigation(text)) << text;
    // Near misses: loginx is not the whole segment, /user/login does not begin with it, and
    // notgithub.com merely ends in the same letters. /login on an unknown host is too little,
    // client and redirect are not the full key names, and a mailto: address is no web page even if
    // it names a sign-in host.
    for (const char* text : {
             "https://news.example.org/story",
             "https://github.com/loginx",
             "https://github.com/user/login",
             "https://notgithub.com/login",
             "https://example.org/login",
             "https://example.org/x?client=1&redirect=2",
             "mailto:a@accounts.google.com",
             "not a url",
             "",
         })
        EXPECT_FALSE(NavigationPolicy::isAuthNavigation(text)) << text;
}

TEST(NavigationPolicyTest, ShouldOfferToSystem) {
    // Records each address the handler is asked about, so the test can tell a refusal from a
    // question that was not put.
    std::vector<std::string> asked;
    const auto handler = [&](std::string_view url) {
        asked.emplace_back(url);
        return url.starts_with("zoommtg:");
    };
    // For a scheme that may be offered, the handler's answer is the result.
    EXPECT_TRUE(NavigationPolicy::shouldOfferToSystem("zoommtg://zoom.us/join", handler));
    EXPECT_FALSE(NavigationPolicy::shouldOfferToSystem("slack://open", handler));
    // Web schemes are asked too: the caller decides when to ask.
    EXPECT_FALSE(NavigationPolicy::shouldOfferToSystem("https://a/", handler));
    // The web view's own schemes and texts without a valid scheme are turned down before the
    // handler is reached; "a b:c" fails because a scheme cannot contain a space.
    for (const char* never : {"about:blank", "blob:https://a/1", "DATA:x", "javascript:1", "srcdoc:", "/path", "a b:c"})
        EXPECT_FALSE(NavigationPolicy::shouldOfferToSystem(never, handler)) << never;
    // The handler would answer false for those seven as well, so only this list proves that it was
    // not called for them.
    EXPECT_EQ(asked, (std::vector<std::string>{"zoommtg://zoom.us/join", "slack://open", "https://a/"}));
}

}  // namespace
}  // namespace qb
