// The door to the network for the site-icon search: blocking GETs of web addresses. The net
// library implements it on libcurl; tests pass a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qb {

class SiteFetcher {
public:
    virtual ~SiteFetcher() = default;

    // Blocks until the GET of `url` ends. Gives the body of a 2xx answer, or none: not an
    // http or https address with a host (no request is made), a redirect elsewhere than http
    // or https, time-out, transport error, another status, an empty body, or a body longer
    // than `maxBytes` (the transfer stops there). Never throws for these.
    virtual std::optional<std::vector<std::uint8_t>> fetch(std::string_view url, std::size_t maxBytes) = 0;
};

}  // namespace qb
