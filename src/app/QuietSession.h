// Blocking, cookie-less and cache-less HTTP(S) GETs for the app, and a website's icon. Each
// call blocks its caller for up to about ten seconds per fetch: call it on a worker, never on
// the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qb::QuietSession {

// The body of a 2xx answer to a GET of `url` (at most SiteIconSearch::pageLimit bytes); none
// for a text that is no http or https address (without any request), a time-out (8 s to
// connect, 10 s in all), a transport error, another status or an empty body.
std::optional<std::vector<std::uint8_t>> bytes(std::string_view url);

// The bytes of the best icon of the page at `pageURL` (page, first manifest, icon: at most
// three fetches), or none.
std::optional<std::vector<std::uint8_t>> iconData(std::string_view pageURL);

}  // namespace qb::QuietSession
