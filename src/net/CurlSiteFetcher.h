// SiteFetcher on libcurl: cookie-less, cache-less GETs of http and https addresses, with
// time-outs, a size cap and every redirect re-checked before it is followed.
#pragma once

#include <chrono>
#include <string>

#include "core/siteicon/SiteFetcher.h"

namespace qb {

class CurlSiteFetcher final : public SiteFetcher {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{8000};
        // The whole fetch, redirects included.
        std::chrono::milliseconds totalTimeout{10000};
        int maxRedirects = 10;
        std::string userAgent;  // empty: defaultUserAgent()
    };

    CurlSiteFetcher();
    explicit CurlSiteFetcher(Options options);

    // See SiteFetcher::fetch. Redirects (301, 302, 303, 307, 308) are followed by hand, each
    // target parsed again and refused unless it is an http or https address with a host.
    std::optional<std::vector<std::uint8_t>> fetch(std::string_view url, std::size_t maxBytes) override;

    // "Quillbay/<version>", sent with every request.
    static std::string defaultUserAgent();

private:
    Options options_;
};

}  // namespace qb
