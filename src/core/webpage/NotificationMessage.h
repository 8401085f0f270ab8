// A notification a page of a web app asks for, as the page script's bridge posts it: its title
// and text, cut to what a notification can show, so a page cannot send the desktop's
// notification server megabytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct NotificationMessage {
    // Characters (Unicode code points), the "…" of a cut text included.
    static constexpr std::size_t titleLimit = 200;
    static constexpr std::size_t bodyLimit = 1000;
    // The longest message read, in bytes: many times what the page script posts for texts it
    // cut first (NotificationMessage texts of twice the limits, each character escaped).
    static constexpr std::size_t messageLimit = 64 * 1024;

    std::string title;
    std::string body;

    friend bool operator==(const NotificationMessage&, const NotificationMessage&) = default;

    // The bridge's JSON object {"title", "body"}: the title when it is text, else "Quillbay";
    // the body when it is text, else ""; each cut to its limit. Nothing when the message is
    // not a JSON object, or longer than messageLimit (then it is not parsed at all).
    static std::optional<NotificationMessage> read(std::string_view json);

    // The text unchanged when it has at most `limit` characters; otherwise its start, ended at
    // the last boundary between user-perceived characters that leaves room, followed by "…",
    // `limit` characters at most. `limit` is at least 1.
    static std::string cut(std::string_view text, std::size_t limit);
};

}  // namespace qb
