// Link, popup, sign-in and off-site decisions of a web app's navigations.
#include "core/navigation/NavigationPolicy.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/base/Icu.h"
#include "core/base/UnicodeText.h"
#include "core/url/Url.h"

namespace qb::NavigationPolicy {

namespace {

// Account sign-in hosts of three identity providers: pages that must stay inside the web app
// so that signing in with a provider completes there.
constexpr std::array<std::string_view, 9> signInHosts{
    "accounts.google.com",       "accounts.youtube.com",  // Google
    "login.microsoftonline.com", "login.live.com",        "login.microsoft.com",  // Microsoft
    "appleid.apple.com",         "idmsa.apple.com",       "account.apple.com",   "signin.apple.com",  // Apple
};

// The code-hosting service whose own sign-in pages live at /login and /session.
constexpr std::string_view codeHostDomain = "github.com";

// OAuth 2.0 authorisation-request parameters and the PKCE code challenge, lower-cased and
// without "_".
constexpr std::array<std::string_view, 4> authQueryNames{"clientid", "redirecturi", "responsetype", "codechallenge"};

std::string_view withoutWww(std::string_view host) {
    if (host.starts_with("www.")) host.remove_prefix(4);
    return host;
}

// The host in its ASCII form (UTS #46, nontransitional), as browser engines report it, so
// "bücher.example" and "xn--bcher-kva.example" are one site. Hosts the conversion refuses
// stay as they are.
std::string asciiHost(std::string_view host) {
    // The cast matters where plain char is signed: a byte such as 0xC3 would be negative there and
    // pass for ASCII.
    if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(host);  // the parser lower-cased it already
    }
    const Icu::Functions& icu = Icu::functions();
    UErrorCode status = U_ZERO_ERROR;
    // Holding the ICU handle with its own close function as the deleter releases it on every
    // return below.
    std::unique_ptr<UIDNA, decltype(icu.uidna_close)> idna(
        icu.uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE, &status), icu.uidna_close);
    if (U_FAILURE(status) || !idna) return std::string(host);
    // The ASCII form can be longer than the UTF-8 one, hence the headroom. Should it still not
    // fit, ICU sets a failure status and the host is returned unchanged.
    std::string out(host.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = icu.uidna_nameToASCII_UTF8(idna.get(), host.data(), static_cast<int32_t>(host.size()),
                                                      out.data(), static_cast<int32_t>(out.size()), &info, &status);
    // ICU reports a malformed name in info.errors while status stays successful, so both have to
    // be checked.
    if (U_FAILURE(status) || info.errors != 0) return std::string(host);
    // Without this cut the unused NUL bytes would stay in the string, and equal hosts would
    // compare as different.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Matches whole path segments: for "/login", both "/login" and "/login/device" match but
// "/loginhelp" does not.
bool isPathOrBelow(std::string_view path, std::string_view prefix) {
    return path == prefix || (path.starts_with(prefix) && path.size() > prefix.size() && path[prefix.size()] == '/');
}

}  // namespace

bool isWebViewScheme(std::string_view lowerScheme) {
    return std::find(webViewSchemes.begin(), webViewSchemes.end(), lowerScheme) != webViewSchemes.end();
}

bool isBlankNavigation(std::string_view text) {
    if (text.empty()) return true;
    const std::string lower = UnicodeText::asciiLowercased(text);
    return lower == "about:blank" || lower == "about:blank/" || lower.starts_with("about:blank?") ||
           lower.starts_with("about:blank#");
}

bool isOffSite(std::string_view appURL, std::string_view targetURL) {
    const std::optional<Url> app = Url::parse(appURL);
    const std::optional<Url> target = Url::parse(targetURL);
    // An address that can't be compared counts as on-site, so decideLink keeps such a link in the
    // window.
    if (!app || !target || !app->hasHost() || !target->hasHost()) return false;
    return withoutWww(asciiHost(*app->host)) != withoutWww(asciiHost(*target->host));
}

bool isAuthNavigation(std::string_view text) {
    const std::optional<Url> url = Url::parse(UnicodeText::trimmed(text));
    if (!url || !url->hasHost()) return false;

    const std::string_view host = withoutWww(*url->host);
    if (std::find(signInHosts.begin(), signInHosts.end(), host) != signInHosts.end()) return true;

    const std::string path = UnicodeText::lowercased(url->decodedPath());
    // The dot test accepts "gist.github.com" and refuses "notgithub.com". Its index can't
    // underflow: an equal host was settled by the first comparison, so a host that reaches it is
    // longer than the domain.
    const bool onCodeHost =
        host == codeHostDomain || (host.ends_with(codeHostDomain) && host[host.size() - codeHostDomain.size() - 1] == '.');
    if (onCodeHost && (isPathOrBelow(path, "/login") || isPathOrBelow(path, "/session"))) return true;

    // Applies on any host and anywhere in the path, so "/v2/oauth2/token" counts too.
    if (path.find("/oauth") != std::string::npos || path.find("/authorize") != std::string::npos) return true;

    for (const UrlQueryItem& item : url->queryItems()) {
        std::string name = UnicodeText::lowercased(item.name);
        // With case and "_" gone, "client_id" and "clientId" both become "clientid". One matching
        // name is enough; its value is not looked at.
        std::erase(name, '_');
        if (std::find(authQueryNames.begin(), authQueryNames.end(), name) != authQueryNames.end()) return true;
    }
    return false;
}

// The order of the checks carries the policy: each one relies on the earlier ones having returned.
// From the web-scheme check on, only http and https targets remain.
LinkDecision decideLink(std::string_view appURL, std::string_view targetURL, bool newWindow, bool mainFrame,
                        LinkActivation activation) {
    const std::string_view target = UnicodeText::trimmed(targetURL);
    // Must precede the scheme checks: "about:blank" would otherwise give openPopup, and an empty
    // address would load in place.
    if (newWindow && isBlankNavigation(target)) return LinkDecision::deferPopup;

    const std::optional<Url> url = Url::parse(target);
    if (!url || !url->hasScheme()) return LinkDecision::loadInPlace;
    if (isWebViewScheme(url->scheme)) return newWindow ? LinkDecision::openPopup : LinkDecision::loadInPlace;
    // Comes before the frame check, so a "mailto:" link inside a subframe still goes to the
    // system.
    if (!isWebScheme(url->scheme)) return LinkDecision::openExternally;
    // A subframe's web address loads in place even when newWindow is set, and however far off-site
    // it leads.
    if (!mainFrame) return LinkDecision::loadInPlace;
    if (newWindow) return LinkDecision::openPopup;
    // Sign-in pages stay inside even when a redirect or a click leads off-site.
    if (isAuthNavigation(target)) return LinkDecision::loadInPlace;
    // Only a link the user activated can send a web address to the system; a redirect to another
    // site stays in the window.
    if (activation == LinkActivation::scriptOrRedirect) return LinkDecision::loadInPlace;
    return isOffSite(appURL, target) ? LinkDecision::openExternally : LinkDecision::loadInPlace;
}

PopupFollowUp decidePopupNavigation(std::string_view /*appURL*/, std::string_view targetURL) {
    const std::string_view target = UnicodeText::trimmed(targetURL);
    if (isBlankNavigation(target)) return PopupFollowUp::waiting;
    const std::optional<Url> url = Url::parse(target);
    // "about" is also one of webViewSchemes, so it has to be caught here: "about:srcdoc" would
    // otherwise settle the popup as keep.
    if (!url || !url->hasScheme() || url->scheme == "about") return PopupFollowUp::waiting;
    if (isWebViewScheme(url->scheme) || isWebScheme(url->scheme)) return PopupFollowUp::keep;
    return PopupFollowUp::openExternally;
}

bool isOwnOrigin(std::string_view appURL, std::string_view url) {
    const std::optional<Url> app = Url::parse(appURL);
    const std::optional<Url> other = Url::parse(url);
    if (!app || !other || !app->isWebAddress() || !other->isWebAddress() || app->scheme != other->scheme) return false;
    const auto port = [](const Url& u) -> std::uint16_t { return u.port.value_or(u.scheme == "https" ? 443 : 80); };
    // The whole host: "www.mail.example.com" is another origin than "mail.example.com".
    return port(*app) == port(*other) && app->host == other->host;
}

bool shouldOfferToSystem(std::string_view url, const std::function<bool(std::string_view)>& hasHandler) {
    const std::optional<Url> parsed = Url::parse(url);
    // hasHandler is not asked about addresses refused here. Past this point it receives the text
    // as given, not a rebuilt form of the parsed address.
    if (!parsed || !parsed->hasScheme() || isWebViewScheme(parsed->scheme)) return false;
    return hasHandler(url);
}

}  // namespace qb::NavigationPolicy
