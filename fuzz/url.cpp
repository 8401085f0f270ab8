// The address reader on any text: an address it reads is written as text that reads back to
// the same components; resolving and decoding it never fail.
#include "FuzzCheck.h"
#include "core/url/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    const std::optional<Url> url = Url::parse(fuzz::textOf(data, size));
    if (!url) return 0;
    const std::optional<Url> again = Url::parse(url->text());
    fuzz::require(again.has_value(), "the written address reads back");
    fuzz::require(*again == *url, "the written address has the same components");
    static const Url base = *Url::parse("https://user@example.com:8443/a/b/c?q=1#f");
    url->resolvedAgainst(base).text();
    url->decodedPath();
    url->queryItems();
    return 0;
}
