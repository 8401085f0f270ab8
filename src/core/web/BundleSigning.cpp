// Ad-hoc signing: a no-op here, and the tool command line the other desktop would run.
#include "core/web/BundleSigning.h"

namespace qb {

std::vector<std::string> codesignArguments(std::string_view bundlePath, std::string_view identifier) {
    return {"/usr/bin/codesign", "--force", "--sign", "-", "--identifier", std::string(identifier),
            std::string(bundlePath)};
}

namespace BundleSigning {

void signAdHoc(std::string_view, std::string_view) {}

}  // namespace BundleSigning

}  // namespace qb
