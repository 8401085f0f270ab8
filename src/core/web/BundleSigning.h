// The ad-hoc code signature of a web-app bundle. Linux has no such signature: the step exists
// so the writer keeps its order of operations, and succeeds without doing anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb {

// "/usr/bin/codesign", "--force", "--sign", "-", "--identifier", identifier, bundlePath: the
// command line of the other desktop's signing tool, tool path first. Kept as a pure function.
std::vector<std::string> codesignArguments(std::string_view bundlePath, std::string_view identifier);

namespace BundleSigning {

// Signs the bundle ad hoc. On Linux: nothing to do; never fails.
void signAdHoc(std::string_view bundlePath, std::string_view identifier);

}  // namespace BundleSigning

}  // namespace qb
