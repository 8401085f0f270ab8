/*
 * Checks the JSON lines that carry requests and responses. encodeLine writes a record as one line
 * ending in a newline, and decode reads such a line back into an equal record. The written form is
 * compared byte for byte, while reading tolerates another key order and extra keys but is strict
 * about the type of each needed key. A refused line throws a QuillbayError, whose message
 * decodeError hands to the tables of malformed input.
 */
#include "core/protocol/RPCCodec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

// Returns the message of the refusal, or "accepted" when decode lets the line through, so a line
// wrongly taken shows up as a mismatch with the expected message. Other exception types are not
// caught and fail the test.
template <class Record>
std::string decodeError(std::string_view line) {
    try {
        RPCCodec::decode<Record>(line);
        return "accepted";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "failed");
        return error.message;
    }
}

TEST(RPCCodec, EncodesRequestInFieldOrderWithOneNewline) {
    // The last argument holds a two-byte UTF-8 letter and a slash, both of which must come out
    // unescaped. The newline inside the fourth must be escaped, or it would end the line early.
    const RPCRequest request{"6F1D-AB", {"app", "list", "--json", "say \"hi\"\n", "caf\xC3\xA9/x"}};
    EXPECT_EQ(RPCCodec::encodeLine(request),
              "{\"id\":\"6F1D-AB\",\"arguments\":[\"app\",\"list\",\"--json\",\"say \\\"hi\\\"\\n\","
              "\"caf\xC3\xA9/x\"]}\n");
    // Empty fields are still written, because decode refuses a record that lacks one of its keys.
    EXPECT_EQ(RPCCodec::encodeLine(RPCRequest{"", {}}), "{\"id\":\"\",\"arguments\":[]}\n");
}

TEST(RPCCodec, EncodesResponseWithPayloadAsString) {
    const RPCResponse response{"X", -3, "Line one.\nLine two.", "{\"a\":1}"};
    EXPECT_EQ(RPCCodec::encodeLine(response),
              "{\"id\":\"X\",\"exitCode\":-3,\"message\":\"Line one.\\nLine two.\","
              "\"payload\":\"{\\\"a\\\":1}\"}\n");
}

TEST(RPCCodec, InvalidUtf8IsWrittenAsReplacementCharacter) {
    // The byte FF cannot occur in UTF-8. It is replaced by EF BF BD, the encoding of U+FFFD, so
    // encoding succeeds but the original byte is lost.
    EXPECT_EQ(RPCCodec::encodeLine(RPCRequest{"i", {"a\xFF"}}), "{\"id\":\"i\",\"arguments\":[\"a\xEF\xBF\xBD\"]}\n");
}

TEST(RPCCodec, RoundTripsBothRecords) {
    const RPCRequest request{"ID", {"", "x y", "\t", "\xE2\x9C\x93"}};
    std::string line = RPCCodec::encodeLine(request);
    // Takes off the closing newline, leaving just the JSON text for decode.
    line.pop_back();
    EXPECT_EQ(RPCCodec::decode<RPCRequest>(line), request);

    // The lowest 64-bit value must survive the trip through text unchanged.
    const RPCResponse response{"ID", std::numeric_limits<std::int64_t>::min(), "", "[1,\"two\"]"};
    line = RPCCodec::encodeLine(response);
    line.pop_back();
    EXPECT_EQ(RPCCodec::decode<RPCResponse>(line), response);
}

TEST(RPCCodec, DecodingIgnoresKeyOrderAndUnknownKeys) {
    EXPECT_EQ(RPCCodec::decode<RPCRequest>(R"( {"extra":{"x":[]},"arguments":["ping"],"id":"A"} )"),
              (RPCRequest{"A", {"ping"}}));
    // A number written as 2.0 counts as whole and becomes 2; the extra key "v" is skipped.
    EXPECT_EQ(RPCCodec::decode<RPCResponse>(R"({"payload":"{}","message":"ok","exitCode":2.0,"id":"B","v":1})"),
              (RPCResponse{"B", 2, "ok", "{}"}));
}

TEST(RPCCodec, RefusesRequestsOfTheWrongShape) {
    // The cases run from text that is no JSON, through JSON that is no object, to single keys of
    // the wrong type. One null among the strings is enough to refuse the whole argument list.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Invalid JSON at byte 1: unexpected end of text."},
        {"[]", "Invalid message: expected a JSON object."},
        {R"({"arguments":[]})", "Invalid message: \"id\" is missing or not a string."},
        {R"({"id":7,"arguments":[]})", "Invalid message: \"id\" is missing or not a string."},
        {R"({"id":"a"})", "Invalid message: \"arguments\" is missing or not an array of strings."},
        {R"({"id":"a","arguments":"ping"})", "Invalid message: \"arguments\" is missing or not an array of strings."},
        {R"({"id":"a","arguments":["ping",null]})",
         "Invalid message: \"arguments\" is missing or not an array of strings."},
    };
    for (const auto& [line, message] : cases) EXPECT_EQ(decodeError<RPCRequest>(line), message) << line;
}

TEST(RPCCodec, RefusesResponsesOfTheWrongShape) {
    // The string "0" is not converted to a number, and 0.5 is not rounded. 1e19 is whole but lies
    // above the largest 64-bit signed value, about 9.22e18, so it gets the same message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"id":"a","exitCode":"0","message":"","payload":""})",
         "Invalid message: \"exitCode\" is missing or not a whole number."},
        {R"({"id":"a","exitCode":0.5,"message":"","payload":""})",
         "Invalid message: \"exitCode\" is missing or not a whole number."},
        {R"({"id":"a","exitCode":1e19,"message":"","payload":""})",
         "Invalid message: \"exitCode\" is missing or not a whole number."},
        {R"({"id":"a","exitCode":0,"payload":""})", "Invalid message: \"message\" is missing or not a string."},
        // The payload travels as JSON text inside a string; a nested object is not a reply.
        {R"({"id":"a","exitCode":0,"message":"","payload":{"a":1}})",
         "Invalid message: \"payload\" is missing or not a string."},
    };
    for (const auto& [line, message] : cases) EXPECT_EQ(decodeError<RPCResponse>(line), message) << line;
}

TEST(RPCCodec, PayloadHoldingObjectTextDecodesToThatText) {
    const RPCResponse response = RPCCodec::decode<RPCResponse>(
        R"({"id":"a","exitCode":0,"message":"","payload":"{\"apps\":[]}"})");
    // Decoding takes off one level of quoting and stops there: the payload stays text and is not
    // parsed into an object.
    EXPECT_EQ(response.payload, R"({"apps":[]})");
}

TEST(RPCResponse, FromOutputWritesPayloadCompactWithSortedKeys) {
    CommandOutput output;
    output.exitCode = 4;
    output.message = "No web app named \"x\".";
    // "b" is listed before "a", yet the expected text has "a" first and no spaces. The default
    // JSONValue is written as null.
    output.payload = JSONValue::Object{{"b", JSONValue(1)}, {"a", JSONValue::Array{JSONValue("z"), JSONValue()}}};
    EXPECT_EQ(RPCResponse::fromOutput("", output), (RPCResponse{"", 4, "No web app named \"x\".", R"({"a":["z",null],"b":1})"}));
}

}  // namespace
}  // namespace qb
