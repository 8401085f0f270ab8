// The check of the address a user typed for a web app.
#pragma once

#include <string>
#include <string_view>

namespace qb {

// The address with white space and line breaks trimmed from both ends, unchanged otherwise,
// when it parses as a URL whose scheme (compared lower-cased) is http or https and which has a
// host. Otherwise throws QuillbayError::usage with "“<text>” needs to be an http or https
// address." quoting the input untrimmed.
std::string validatedWebURL(std::string_view text);

}  // namespace qb
