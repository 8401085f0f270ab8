// Writes the lines by hand so the keys keep field order (the canonical JSON writer sorts
// them), and reads them with the strict reader because the text comes from another process.
#include "core/protocol/RPCCodec.h"

#include <cstdint>

#include "core/base/Decimal.h"
#include "core/base/QuillbayError.h"
#include "core/json/JSONReader.h"
#include "core/json/JSONValue.h"

namespace qb::RPCCodec {

namespace {

// Writes only the quoted key and its colon; the braces and the commas between fields are left to
// encodeLine.
void appendKey(std::string& out, std::string_view key) {
    appendQuotedJSON(out, key);
    out.push_back(':');
}


// Builds the error without throwing it, so each caller writes the throw itself. One wording covers
// an absent key and a wrong type: key id with "a string" gives: Invalid message: "id" is missing
// or not a string.
QuillbayError fieldError(std::string_view key, std::string_view expected) {
    std::string message = "Invalid message: \"";
    message.append(key);
    message.append("\" is missing or not ");
    message.append(expected);
    message.push_back('.');
    return QuillbayError::failed(std::move(message));
}

// The result refers to the parsed value rather than a copy, so decode keeps that value in a named
// local for as long as it reads fields.
const JSONValue::Object& requireObject(const JSONValue& value) {
    const JSONValue::Object* object = value.objectValue();
    if (object == nullptr) throw QuillbayError::failed("Invalid message: expected a JSON object.");
    return *object;
}

// Returns a copy, so the record's text outlives the parsed JSON.
std::string stringField(const JSONValue::Object& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || found->second.stringValue() == nullptr) throw fieldError(key, "a string");
    return *found->second.stringValue();
}

}  // namespace

// With id 7 and arguments list and --json the line is {"id":"7","arguments":["list","--json"]} and
// a newline.
std::string encodeLine(const RPCRequest& request) {
    std::string out = "{";
    appendKey(out, "id");
    appendQuotedJSON(out, request.id);
    out.push_back(',');
    appendKey(out, "arguments");
    out.push_back('[');
    for (std::size_t index = 0; index < request.arguments.size(); ++index) {
        // The comma goes before each element except the first, so an empty list comes out as [].
        if (index > 0) out.push_back(',');
        appendQuotedJSON(out, request.arguments[index]);
    }
    out.append("]}\n");
    return out;
}

std::string encodeLine(const RPCResponse& response) {
    std::string out = "{";
    appendKey(out, "id");
    appendQuotedJSON(out, response.id);
    out.push_back(',');
    appendKey(out, "exitCode");
    appendDecimal(out, response.exitCode);
    out.push_back(',');
    appendKey(out, "message");
    appendQuotedJSON(out, response.message);
    out.push_back(',');
    appendKey(out, "payload");
    // The payload is already JSON text, yet it is quoted again as a string: {"a":1} goes out as
    // "{\"a\":1}". Written unquoted it would be a nested object, which decode refuses.
    appendQuotedJSON(out, response.payload);
    out.append("}\n");
    return out;
}

template <>
RPCRequest decode<RPCRequest>(std::string_view line) {
    const JSONValue value = JSONReader::parse(line);
    const JSONValue::Object& object = requireObject(value);
    RPCRequest request;
    request.id = stringField(object, "id");
    const auto arguments = object.find("arguments");
    // An absent key and a value that is not an array both end up as a null pointer, so the one
    // check below handles both.
    const JSONValue::Array* array = arguments == object.end() ? nullptr : arguments->second.arrayValue();
    if (array == nullptr) throw fieldError("arguments", "an array of strings");
    request.arguments.reserve(array->size());
    for (const JSONValue& element : *array) {
        // One element that is not a string rejects the whole request; skipping it would shift the
        // arguments after it.
        if (element.stringValue() == nullptr) throw fieldError("arguments", "an array of strings");
        request.arguments.push_back(*element.stringValue());
    }
    return request;
}

template <>
RPCResponse decode<RPCResponse>(std::string_view line) {
    const JSONValue value = JSONReader::parse(line);
    const JSONValue::Object& object = requireObject(value);
    RPCResponse response;
    response.id = stringField(object, "id");
    const auto exitCode = object.find("exitCode");
    const auto number = exitCode == object.end() ? std::nullopt : exitCode->second.intValue();
    // Tests whether a number is present, not its value, so an exit code of 0 is accepted.
    if (!number) throw fieldError("exitCode", "a whole number");
    response.exitCode = *number;
    response.message = stringField(object, "message");
    response.payload = stringField(object, "payload");
    return response;
}

}  // namespace qb::RPCCodec
