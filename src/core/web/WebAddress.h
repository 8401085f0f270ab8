// The check of the address a user typed for a web app.
#pragma once

#include <string>
#include <string_view>

namespace qb {

// The address with white space and line breaks trimmed from both ends, and after its host
// escaped with Url::escapedForParsing ("?a[]=b" becomes "?a%5B%5D=b"), when it then parses as a
// URL whose scheme (compared lower-cased) is http or https and which has a host that needed no
// escaping. Otherwise throws QuillbayError::usage with "“<text>” needs to be an http or https
// address." quoting the input untrimmed.
std::string validatedWebURL(std::string_view text);

}  // namespace qb
