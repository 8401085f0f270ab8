// Address check for "app add": only web addresses with a host may become a web app.
#include "core/web/WebAddress.h"

#include <algorithm>

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/url/Url.h"

namespace qb {

std::string validatedWebURL(std::string_view text) {
    const std::string_view address = UnicodeText::trimmed(text);
    // Pasted addresses often hold characters a browser accepts but the grammar does not
    // ("?label_name[]=bug"): they are percent-encoded, though never inside the host.
    const std::string escaped = Url::escapedForParsing(address);
    const std::size_t schemeEnd = address.find("://");
    const std::size_t authorityEnd =
        schemeEnd == std::string_view::npos ? 0 : std::min(address.find_first_of("/?#", schemeEnd + 3), address.size());
    const bool authorityKept = escaped.compare(0, authorityEnd, address.substr(0, authorityEnd)) == 0;
    const std::optional<Url> url = Url::parse(escaped);
    if (url && url->isWebAddress() && authorityKept) return escaped;
    throw QuillbayError::usage("\u201C" + std::string(text) + "\u201D needs to be an http or https address.");
}

}  // namespace qb
