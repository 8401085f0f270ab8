// Unread counts from page titles and safe download names.
#include "core/navigation/DownloadName.h"
#include "core/navigation/TitleBadge.h"

#include <gtest/gtest.h>

#include <optional>

namespace qb {
namespace {

TEST(TitleBadgeTest, BadgeCount) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"(3) Inbox", 3},
        {"Inbox (12)", 12},
        {"Inbox (12)  ", 12},
        {"Inbox (12)\n", 12},
        {"Inbox (12) \xC2\x85", 12},      // "$" before a final NEL
        {"Inbox (7)\r\n", 7},
        {"(2) Chat (5)", 2},
        {"(007)", 7},
        {"Inbox", std::nullopt},
        {"(x) Inbox", std::nullopt},
        {"", std::nullopt},
        {"()", std::nullopt},
        {" (3) Inbox", std::nullopt},
        {"Inbox (12) x", std::nullopt},
        {"Inbox (1 2)", std::nullopt},
        // Too long for 64 bits at the start: the end is tried.
        {"(99999999999999999999) Inbox (4)", 4},
        {"(99999999999999999999)", std::nullopt},
        // Arabic-Indic digits match \d but do not read as a number.
        {"(\xD9\xA3) Inbox", std::nullopt},
        {"(\xD9\xA3) Inbox (8)", 8},
        {"Inbox (9)\xE2\x80\xA8", 9},  // LINE SEPARATOR is \s
        {"Inbox (9)\xC2\xA0", 9},      // NO-BREAK SPACE is \p{Z}
        // \s is \p{White_Space}: VT and NEL count too, not only before the very end.
        {"Inbox (4)\v ", 4},
        {"Inbox (6)\xC2\x85 ", 6},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(NavigationPolicy::badgeCount(title), expected) << title;
}

TEST(DownloadNameTest, SafeDownloadName) {
    const std::pair<const char*, const char*> cases[] = {
        {"  report: Q1/Q2.pdf ", "report- Q1-Q2.pdf"},
        {"   ", "download"},
        {"", "download"},
        {"..", "download"},
        {".", "download"},
        {" .. ", "download"},
        {"...", "..."},
        {"a\nb", "a-b"},
        {"a\r\nb", "a-b"},
        {"a\vb\fc\rd", "a-b-c-d"},
        {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d", "a-b-c-d"},
        {"/", "-"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        // A combining mark after "/" must not keep the separator.
        {"a/\xCC\x81" "b", "a-\xCC\x81" "b"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(NavigationPolicy::safeDownloadName(name), expected) << name;
}

}  // namespace
}  // namespace qb
