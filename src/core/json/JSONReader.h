// Strict JSON reader (RFC 8259) for text from outside: socket requests and bundled
// resources. The writer's counterpart; reading then writing gives the canonical text.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/json/JSONValue.h"

namespace qb::JSONReader {

// Containers nested deeper than this are refused, so hostile input cannot exhaust the stack.
inline constexpr std::size_t maxDepth = 512;

// Reads exactly one JSON value, optionally surrounded by JSON white space.
//
// Strict: no comments, trailing commas, leading zeros, byte-order mark, single quotes or
// bare words; strings must be valid UTF-8 without raw control characters; \u escapes must
// pair surrogates correctly; an object must not repeat a key. Numbers without fraction or
// exponent that fit in 64 bits become `int`, every other number a `double`; a number whose
// magnitude overflows a double is refused, one that underflows reads as 0.
//
// Throws QuillbayError::failed with the message
// "Invalid JSON at byte N: <reason>." (N counted from 1) when the text is not valid.
JSONValue parse(std::string_view text);

}  // namespace qb::JSONReader
