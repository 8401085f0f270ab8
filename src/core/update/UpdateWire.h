// The pure steps of a notify-only update check: the feed address for this version, whether a
// day has passed since the last attempt, and the decoding of the feed's answer. Fetching the
// feed is the caller's (the core has no network); nothing here downloads or runs anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/update/UpdateFeed.h"

namespace qb::UpdateWire {

inline constexpr double interval = 86400;  // one day, in seconds

// The feed address with its whole query replaced by "version=<version>" (the value
// percent-encoded except for unreserved characters; a fragment is kept). Nothing when the
// address does not parse as a URI reference (empty, stray characters, a bad escape or port).
std::optional<std::string> url(std::string_view feed, std::string_view version);

// True when there was no attempt yet, or at least `intervalSeconds` have passed since it.
bool shouldCheck(const std::optional<std::chrono::system_clock::time_point>& lastAttempt,
                 std::chrono::system_clock::time_point now, double intervalSeconds = interval);

// Reads the feed's answer: "version" (non-empty text, required), "downloadURL" (text, else
// "url" text), "notes" (text); values of another type count as missing.
// Throws the JSON reader's QuillbayError when the bytes are not JSON, and an error of the same
// form ("Invalid JSON at byte N: the top level must be an object or an array.") for a bare
// value; UpdateFeedError when the JSON is not a feed.
UpdateFeed decode(std::string_view bytes);
UpdateFeed decode(std::span<const std::uint8_t> bytes);

}  // namespace qb::UpdateWire
