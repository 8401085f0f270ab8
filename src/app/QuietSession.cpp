// The app's fetches go through the libcurl fetcher: it sends no cookies, keeps no cache and
// re-checks every redirect.
#include "app/QuietSession.h"

#include "core/siteicon/SiteIconSearch.h"
#include "net/CurlSiteFetcher.h"

namespace qb::QuietSession {

std::optional<std::vector<std::uint8_t>> bytes(std::string_view url) {
    CurlSiteFetcher fetcher;
    return fetcher.fetch(url, SiteIconSearch::pageLimit);
}

std::optional<std::vector<std::uint8_t>> iconData(std::string_view pageURL) {
    CurlSiteFetcher fetcher;
    return SiteIconSearch::iconData(pageURL, fetcher);
}

}  // namespace qb::QuietSession
