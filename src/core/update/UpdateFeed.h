// The decoded answer of the update feed, and the error for an answer that is not a feed.
#pragma once

#include <optional>
#include <string>

#include "core/base/QuillbayError.h"

namespace qb {

struct UpdateFeed {
    std::string version;  // never empty
    std::optional<std::string> downloadURL;
    std::optional<std::string> notes;

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

// Thrown when the feed's JSON is valid but is not a feed (no object, or no non-empty
// "version" text). Code "failed", exit status 8.
class UpdateFeedError : public QuillbayError {
public:
    enum class Case { unreadable };

    static UpdateFeedError unreadable() { return UpdateFeedError(Case::unreadable); }

    Case reason;

private:
    explicit UpdateFeedError(Case reason)
        : QuillbayError("failed", "The update feed could not be read.", ExitCode::failed), reason(reason) {}
};

}  // namespace qb
