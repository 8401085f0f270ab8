// A page's notification message: read from the bridge's JSON and cut to what a notification
// can show, never inside a user-perceived character.
#include <gtest/gtest.h>

#include "core/webpage/NotificationMessage.h"

namespace qb {
namespace {

std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

TEST(NotificationMessageTest, CutsLongTextsAtACharacterBoundary) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character of 5 code points
    const struct {
        std::string text;
        std::size_t limit;
        std::string cut;
    } cases[] = {
        {"", 5, ""},
        {"hello", 5, "hello"},
        {"hello!", 5, "hell\u2026"},
        {"h\u00E9llo w\u00F6rld", 8, "h\u00E9llo w\u2026"},  // counted in characters, not bytes
        {"abce\u0301x", 5, "abc\u2026"},                       // e and its accent stay together
        {"ab" + family + "cd", 5, "ab\u2026"},
        {"a" + family + "cd", 7, "a" + family + "\u2026"},
        {family + family, 3, "\U0001F468\u200D\u2026"},         // one character longer than the room
        {"xyz", 1, "\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(NotificationMessage::cut(c.text, c.limit), c.cut) << c.text;
}

TEST(NotificationMessageTest, ReadsTheBridgeMessage) {
    const std::pair<std::string, std::optional<NotificationMessage>> cases[] = {
        {R"({"title": "Hello", "body": "World"})", NotificationMessage{"Hello", "World"}},
        {R"({"title": 5})", NotificationMessage{"Quillbay", ""}},
        {R"({"body": null, "other": 1})", NotificationMessage{"Quillbay", ""}},
        {"not json", std::nullopt},
        {R"(["title"])", std::nullopt},
    };
    for (const auto& [json, message] : cases) EXPECT_EQ(NotificationMessage::read(json), message) << json;

    // Long texts within the message's size: the desktop gets a notification's worth.
    const std::string json = R"({"title": ")" + repeated("T", 5000) + R"(", "body": ")" +
                             repeated("\u00E9", 20'000) + R"("})";
    const auto message = NotificationMessage::read(json);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->title, repeated("T", NotificationMessage::titleLimit - 1) + "\u2026");
    EXPECT_EQ(message->body, repeated("\u00E9", NotificationMessage::bodyLimit - 1) + "\u2026");
}

// A page can post megabytes straight to the bridge: a message past the limit is not parsed at
// all, whatever it holds.
TEST(NotificationMessageTest, RefusesAMessageLongerThanTheLimitUnread) {
    const std::string frame = R"({"title": "Hi", "body": ""})";
    const std::string filler(NotificationMessage::messageLimit - frame.size(), ' ');
    const std::string atLimit = R"({"title": "Hi", "body": ")" + filler + R"("})";
    ASSERT_EQ(atLimit.size(), NotificationMessage::messageLimit);
    EXPECT_EQ(NotificationMessage::read(atLimit),
              (NotificationMessage{"Hi", NotificationMessage::cut(filler, NotificationMessage::bodyLimit)}));
    EXPECT_EQ(NotificationMessage::read(atLimit + " "), std::nullopt);
}

}  // namespace
}  // namespace qb
