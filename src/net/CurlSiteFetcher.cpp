// libcurl transfers for the site-icon search. Redirects are followed here rather than by
// libcurl so each hop passes the same address check as the first request.
#include "net/CurlSiteFetcher.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "core/base/QuillbayVersion.h"
#include "core/url/Url.h"

namespace qb {

namespace {

// Fetches one address into memory, hop by hop. CurlSiteFetcher::fetch checks the address with
// fetchableAddress, then runs one blocking transfer per loop pass on a single curl handle, while
// appendBody gathers the bytes in a Body that is new for each hop. A redirect only replaces the
// address and goes round again; a 2xx answer with a body ends the loop. All hops draw on one
// deadline, and a failure of whatever kind comes back as a bare nullopt.
struct Body {
    std::vector<std::uint8_t> bytes;
    std::size_t limit = 0;
    bool overLimit = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t length = size * count;
    // Compares with the room left rather than adding to the size, so the sum cannot wrap; the held
    // bytes never exceed the limit, so the subtraction cannot either. With a limit of 100 and 90
    // held, 10 more fit and 11 abort.
    if (length > body->limit - body->bytes.size()) {
        // Returning less than given aborts the transfer with CURLE_WRITE_ERROR.
        body->overLimit = true;
        return 0;
    }
    body->bytes.insert(body->bytes.end(), data, data + length);
    return length;
}

// Only http and https addresses with a host ever reach libcurl.
std::optional<std::string> fetchableAddress(std::string_view text) {
    const std::optional<Url> url = Url::parse(text);
    if (!url || !url->isWebAddress()) return std::nullopt;
    return url->text();
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Other 3xx codes, such as 304, are not followed and fail the 2xx test in fetch.
bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

}  // namespace

CurlSiteFetcher::CurlSiteFetcher() : CurlSiteFetcher(Options{}) {}

CurlSiteFetcher::CurlSiteFetcher(Options options) : options_(std::move(options)) {
    if (options_.userAgent.empty()) options_.userAgent = defaultUserAgent();
    initialiseCurlOnce();
}

std::string CurlSiteFetcher::defaultUserAgent() { return "Quillbay/" + std::string(QuillbayVersion::current); }

std::optional<std::vector<std::uint8_t>> CurlSiteFetcher::fetch(std::string_view url, std::size_t maxBytes) {
    std::optional<std::string> address = fetchableAddress(url);
    if (!address) return std::nullopt;

    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::nullopt;
    CURL* handle = curl.get();
    const auto deadline = std::chrono::steady_clock::now() + options_.totalTimeout;

    // The first request is hop 0, so 10 redirects allow 11 requests; if the last one redirects
    // again, the loop runs out and the fetch fails.
    for (int hop = 0; hop <= options_.maxRedirects; ++hop) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Zero must not reach CURLOPT_TIMEOUT_MS, where libcurl takes it as no time limit at all.
        if (remaining.count() <= 0) return std::nullopt;

        // New on each hop, so a redirect page's bytes neither mix with the final body nor use up
        // its limit.
        Body body;
        body.limit = maxBytes;
        curl_easy_setopt(handle, CURLOPT_URL, address->c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        // Refuses up front when the server announces a larger body; the write callback
        // catches the ones that do not announce it.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));

        if (curl_easy_perform(handle) != CURLE_OK) return std::nullopt;

        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (isRedirect(status)) {
            // libcurl gives this address already made absolute, so relative redirects work. The
            // text belongs to the handle, so it is copied into `address` before the next transfer.
            const char* location = nullptr;
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
            if (!location) return std::nullopt;
            address = fetchableAddress(location);
            if (!address) return std::nullopt;
            continue;
        }
        // An HTTP error such as 404 still counts as CURLE_OK above, so the status is tested here.
        if (status < 200 || status > 299 || body.bytes.empty()) return std::nullopt;
        return std::move(body.bytes);
    }
    return std::nullopt;
}

}  // namespace qb
