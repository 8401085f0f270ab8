// The three-step icon search over a SiteFetcher.
#include "core/siteicon/SiteIconSearch.h"

#include <string>

#include "core/base/Utf8.h"
#include "core/siteicon/SiteIcons.h"

namespace qb::SiteIconSearch {

namespace {

// Chains blocking fetches so that each step feeds the next: the page text yields candidates, the
// first manifest link may add more, and the address of the best one is fetched as raw bytes. A
// failed page ends the search, while a failed manifest only costs its icons. Page and manifest
// must be valid UTF-8 because they are parsed as text; the icon's bytes are returned as fetched.
std::optional<std::string> fetchText(SiteFetcher& fetcher, std::string_view url) {
    std::optional<std::vector<std::uint8_t>> body = fetcher.fetch(url, pageLimit);
    if (!body) return std::nullopt;
    std::string text(body->begin(), body->end());
    if (!Utf8::isValid(text)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> iconData(std::string_view pageURL, SiteFetcher& fetcher) {
    const std::optional<std::string> page = fetchText(fetcher, pageURL);
    if (!page) return std::nullopt;

    std::vector<IconCandidate> candidates = SiteIcons::iconCandidatesFromHtml(*page, pageURL);
    // Only the first manifest link is tried.
    for (const IconCandidate& candidate : candidates) {
        if (candidate.rel != "manifest") continue;
        const std::string manifestURL = candidate.url;
        if (const std::optional<std::string> manifest = fetchText(fetcher, manifestURL)) {
            std::vector<IconCandidate> icons = SiteIcons::iconCandidatesFromManifest(*manifest, manifestURL);
            // The insert can reallocate the vector, which leaves `candidate` and the loop's
            // iterators dangling, so the loop must end right after it.
            candidates.insert(candidates.end(), icons.begin(), icons.end());
        }
        break;
    }

    const std::optional<std::string> best = SiteIcons::bestIconURL(candidates);
    if (!best) return std::nullopt;
    return fetcher.fetch(*best, iconLimit);
}

}  // namespace qb::SiteIconSearch
