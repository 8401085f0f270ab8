// The control socket's line format: each record is one compact JSON object in UTF-8
// followed by a single newline byte. The socket layer moves the lines.
#pragma once

#include <string>
#include <string_view>

#include "core/protocol/RPCRequest.h"
#include "core/protocol/RPCResponse.h"

namespace qb::RPCCodec {

// The record as compact JSON with its keys in field order ({"id":..,"arguments":[..]} and
// {"id":..,"exitCode":..,"message":..,"payload":..}), followed by exactly one "\n".
// Invalid UTF-8 in a text is written as U+FFFD, so encoding cannot fail.
std::string encodeLine(const RPCRequest& request);
std::string encodeLine(const RPCResponse& response);

// Reads one line (without its newline) as a record. The line must be one JSON object in
// which every field of the record is present with its type: "id" and "message" strings,
// "arguments" an array of strings, "exitCode" a whole number within signed 64 bits,
// "payload" a string (JSON text inside a string; a nested object is refused). Key order
// does not matter; unknown keys are ignored.
// Throws QuillbayError::failed: the JSON reader's "Invalid JSON at byte N: <reason>." for
// text that is not JSON, otherwise a message naming the first field that is missing or
// of the wrong type.
template <class Record>
Record decode(std::string_view line);

template <>
RPCRequest decode<RPCRequest>(std::string_view line);
template <>
RPCResponse decode<RPCResponse>(std::string_view line);

}  // namespace qb::RPCCodec
