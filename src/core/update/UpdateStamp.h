// The stamp of the last update check (update-check.json) and its reading and writing.
// QuillbayPaths::updateStampFile gives its place; these functions take the path.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct UpdateStamp {
    std::chrono::sys_seconds lastAttemptAt;   // stored in whole seconds, UTC
    std::optional<std::string> latestVersion;  // newest version the feed reported
    std::optional<std::string> downloadURL;    // where that version can be fetched

    friend bool operator==(const UpdateStamp&, const UpdateStamp&) = default;
};

namespace UpdateDisk {

// The stamp's JSON text: pretty-printed, keys sorted, "lastAttemptAt" as "YYYY-MM-DDTHH:MM:SSZ",
// absent optionals left out; ends with a line feed.
std::string encode(const UpdateStamp& stamp);

// Reads a stamp; nothing when the file is missing or unreadable, is not a JSON object, or its
// "lastAttemptAt" is not an ISO 8601 date-time (UTC "Z" or a +hh:mm offset, whole seconds) or an
// optional key holds something other than text or null. Other keys are ignored. Never throws.
std::optional<UpdateStamp> load(const std::string& path);

// Writes encode(stamp) atomically with mode 0644; throws the file writer's error unchanged.
void save(const UpdateStamp& stamp, const std::string& path);

// The ISO 8601 text used in the stamp, and its reader (nothing for anything else).
std::string iso8601(std::chrono::sys_seconds time);
std::optional<std::chrono::sys_seconds> parseISO8601(std::string_view text);

}  // namespace UpdateDisk
}  // namespace qb
