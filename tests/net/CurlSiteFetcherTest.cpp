// The libcurl fetcher against a local server: statuses, redirects and their re-check, size
// caps, time-out, and the whole icon search over real HTTP.
#include "net/CurlSiteFetcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "LocalHttpServer.h"
#include "core/siteicon/SiteIconSearch.h"

namespace qb {
namespace {

using Response = test::LocalHttpServer::Response;

// Runs the real fetcher against a loopback server in the same process. A test registers canned
// routes, fetches addresses built from the server's port and compares the bytes it gets back; an
// empty optional stands for each kind of failure alike. Where the result alone can't show what was
// requested, the test also reads the server's request log. GoogleTest builds a new fixture for
// each test, so routes and log start out empty.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

class CurlSiteFetcherTest : public ::testing::Test {
protected:
    // The local server must be reached directly, whatever proxy the environment names.
    static void SetUpTestSuite() {
        // libcurl takes proxies from these variables. They are cleared once, before the suite's
        // first fixture and fetcher are built, and stay unset for the rest of the process.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
    }

    test::LocalHttpServer server;
    CurlSiteFetcher fetcher;
};

TEST_F(CurlSiteFetcherTest, AnswersAndRedirects) {
    server.route("/page", {200, {{"Content-Type", "text/html"}}, "<html>hi</html>"});
    server.route("/unlengthed", {200, {}, "streamed body", false});
    server.route("/missing", {404, {}, "no such page"});
    server.route("/error", {500, {}, "oops"});
    // A success status with no body still counts as nothing fetched.
    server.route("/empty", {200, {}, ""});
    server.route("/moved", {301, {{"Location", "/page"}}, ""});
    server.route("/found-absolute", {302, {{"Location", server.url("/page")}}, "see other"});
    // The relative target resolves against /see-other to /moved, which redirects again to /page,
    // so this case also covers a chain of two redirects.
    server.route("/see-other", {303, {{"Location", "moved"}}, ""});
    server.route("/temporary", {307, {{"Location", "/page"}}, ""});
    server.route("/permanent", {308, {{"Location", "/page"}}, ""});
    // The first address is a valid web one, so these two cases pass only if the redirect's target
    // is checked as well.
    server.route("/to-ftp", {302, {{"Location", "ftp://127.0.0.1/page"}}, ""});
    server.route("/to-file", {302, {{"Location", "file:///etc/passwd"}}, ""});
    server.route("/to-nowhere", {302, {}, ""});
    server.route("/loop", {302, {{"Location", "/loop"}}, ""});

    const std::pair<const char*, std::optional<std::vector<std::uint8_t>>> cases[] = {
        {"/page", bytes("<html>hi</html>")},
        {"/unlengthed", bytes("streamed body")},
        {"/missing", std::nullopt},
        {"/error", std::nullopt},
        {"/empty", std::nullopt},
        {"/moved", bytes("<html>hi</html>")},
        {"/found-absolute", bytes("<html>hi</html>")},
        {"/see-other", bytes("<html>hi</html>")},
        {"/temporary", bytes("<html>hi</html>")},
        {"/permanent", bytes("<html>hi</html>")},
        {"/to-ftp", std::nullopt},
        {"/to-file", std::nullopt},
        {"/to-nowhere", std::nullopt},
        {"/loop", std::nullopt},
    };
    // The limit of 1024 bytes is far above each body here, so no case fails for its size.
    for (const auto& [path, expected] : cases) EXPECT_EQ(fetcher.fetch(server.url(path), 1024), expected) << path;

    // The loop stops after the first request and ten redirects.
    std::size_t loops = 0;
    for (const auto& request : server.requests()) loops += request.path == "/loop";
    // The log holds the requests of all cases, so only those for /loop are counted: 1 first
    // request + 10 redirects = 11.
    EXPECT_EQ(loops, 11u);
    // Requests are logged in order of arrival, so the front one is /page. The comparison is exact
    // and has to change together with the agent string.
    EXPECT_EQ(server.requests().front().userAgent, "Quillbay/1.0.2");
}

TEST_F(CurlSiteFetcherTest, OnlyWebAddressesAreRequested) {
    for (const char* url : {"ftp://127.0.0.1/page", "file:///etc/passwd", "not a url", "", "/page", "http:///page",
                            "gopher://127.0.0.1/"}) {
        EXPECT_EQ(fetcher.fetch(url, 1024), std::nullopt) << url;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlSiteFetcherTest, SizeCapStopsTheTransfer) {
    constexpr std::size_t cap = 64 * 1024;
    server.route("/at-cap", {200, {}, std::string(cap, 'a')});
    // One byte past the limit: 65537 against 65536. With /at-cap this pins the limit as inclusive.
    server.route("/over-cap", {200, {}, std::string(cap + 1, 'b')});
    // Without a Content-Length the headers don't tell the size, so the excess shows only by
    // counting the bytes as they arrive.
    server.route("/over-cap-unlengthed", {200, {}, std::string(4 * cap, 'c'), false});
    EXPECT_EQ(fetcher.fetch(server.url("/at-cap"), cap)->size(), cap);
    EXPECT_EQ(fetcher.fetch(server.url("/over-cap"), cap), std::nullopt);
    EXPECT_EQ(fetcher.fetch(server.url("/over-cap-unlengthed"), cap), std::nullopt);
}

TEST_F(CurlSiteFetcherTest, TimeOutGivesNothing) {
    // The last flag makes the server log the request and hold the socket open until its
    // destructor, so only the fetcher's own time limit can end this fetch.
    server.route("/stall", {200, {}, "", true, true});
    CurlSiteFetcher impatient({std::chrono::milliseconds(1000), std::chrono::milliseconds(200), 10, ""});
    EXPECT_EQ(impatient.fetch(server.url("/stall"), 1024), std::nullopt);
}

TEST_F(CurlSiteFetcherTest, IconSearchOverHttp) {
    // Only the eight signature bytes are real PNG; the rest is filler. The two images differ in
    // length (608 and 208 bytes) and in filler, so the result shows which one was chosen.
    const std::string png512 = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(600, '\x05');
    const std::string png180 = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x01');
    server.route("/app/", {200, {{"Content-Type", "text/html; charset=utf-8"}},
                           R"(<!doctype html><html><head>
<link rel="icon" href="/favicon.ico" sizes="16x16 32x32">
<link rel="apple-touch-icon" sizes="180x180" href="/icons/touch.png">
<link rel="manifest" href="manifest.json">
</head><body>Mail</body></html>)"});
    server.route("/app/manifest.json", {200, {{"Content-Type", "application/manifest+json"}},
                                        R"({"icons":[{"src":"/icons/512.png","sizes":"512x512","type":"image/png"}]})"});
    server.route("/icons/touch.png", {200, {}, png180});
    // The largest icon sits behind a redirect, so the search gets it only if the fetcher follows.
    server.route("/icons/512.png", {302, {{"Location", "/static/512.png"}}, ""});
    server.route("/static/512.png", {200, {{"Content-Type", "image/png"}}, png512});

    EXPECT_EQ(SiteIconSearch::iconData(server.url("/app/"), fetcher), bytes(png512));
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) paths.push_back(request.path);
    // The relative manifest link resolves under /app/. Neither the 180-pixel icon nor /favicon.ico
    // may appear: once the 512-pixel icon has been fetched, smaller candidates cost no request.
    EXPECT_EQ(paths, (std::vector<std::string>{"/app/", "/app/manifest.json", "/icons/512.png", "/static/512.png"}));
}

}  // namespace
}  // namespace qb
