// Address check for "app add": only web addresses with a host may become a web app.
#include "core/web/WebAddress.h"

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/url/Url.h"

namespace qb {

std::string validatedWebURL(std::string_view text) {
    const std::string_view address = UnicodeText::trimmed(text);
    const std::optional<Url> url = Url::parse(address);
    if (url && url->isWebAddress()) return std::string(address);
    throw QuillbayError::usage("\u201C" + std::string(text) + "\u201D needs to be an http or https address.");
}

}  // namespace qb
