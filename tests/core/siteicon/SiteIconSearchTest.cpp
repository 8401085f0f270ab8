// The icon search over a fake fetcher: which addresses it fetches, with which caps.
#include "core/siteicon/SiteIconSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qb {
namespace {

class FakeFetcher : public SiteFetcher {
public:
    // The std::less<> comparator lets find take the string_view directly; with the default one the
    // lookup below would not compile.
    std::map<std::string, std::string, std::less<>> bodies;
    std::vector<std::pair<std::string, std::size_t>> requests;

    std::optional<std::vector<std::uint8_t>> fetch(std::string_view url, std::size_t maxBytes) override {
        // Recorded before the lookup, so failed fetches show up in the request list too.
        requests.emplace_back(url, maxBytes);
        const auto found = bodies.find(url);
        // A body over the cap fails as a whole and is not cut short, so the caller never sees a
        // partial page or icon.
        if (found == bodies.end() || found->second.size() > maxBytes) return std::nullopt;
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }
};

constexpr std::size_t page = SiteIconSearch::pageLimit;
constexpr std::size_t icon = SiteIconSearch::iconLimit;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SiteIconSearchTest, PageThenFirstManifestThenBestIcon) {
    FakeFetcher fetcher;
    fetcher.bodies["https://a.example/"] =
        "<link rel=apple-touch-icon sizes=180x180 href=/touch.png>"
        "<link rel=manifest href=/m1.json><link rel=manifest href=/m2.json>";
    // The relative src resolves against the manifest's own address. Its rank of 512 + 20 beats the
    // touch icon's 180 + 50 + 20.
    fetcher.bodies["https://a.example/m1.json"] = R"({"icons":[{"src":"icons/512.png","sizes":"512x512"}]})";
    fetcher.bodies["https://a.example/m2.json"] = R"({"icons":[{"src":"/1024.png","sizes":"1024x1024"}]})";
    fetcher.bodies["https://a.example/icons/512.png"] = "PNG-512";
    fetcher.bodies["https://a.example/touch.png"] = "PNG-180";

    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), bytes("PNG-512"));
    // The exact list also proves what is not fetched: the second manifest, though it offers a 1024
    // icon, and the touch icon that lost.
    const std::vector<std::pair<std::string, std::size_t>> expected{
        {"https://a.example/", page}, {"https://a.example/m1.json", page}, {"https://a.example/icons/512.png", icon}};
    EXPECT_EQ(fetcher.requests, expected);
}

TEST(SiteIconSearchTest, AFailedManifestLeavesThePageCandidates) {
    FakeFetcher fetcher;
    fetcher.bodies["https://a.example/"] = "<link rel=icon href=/f.ico><link rel=manifest href=/gone.json>";
    fetcher.bodies["https://a.example/f.ico"] = "ICO";
    // The manifest address has no body, so its fetch fails, and the search goes on with the icon
    // from the page.
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), bytes("ICO"));

    // A manifest that is not UTF-8 counts as failed.
    fetcher.bodies["https://a.example/gone.json"] = "{\"icons\":[{\"src\":\"/x\xFF.png\",\"sizes\":\"999x999\"}]}";
    // The 999 icon in the broken manifest must not win, so the answer stays the same as with no
    // manifest at all.
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), bytes("ICO"));
}

TEST(SiteIconSearchTest, NothingWithoutAPageOrACandidate) {
    FakeFetcher fetcher;
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), std::nullopt);
    // One request means that a failed page ends the search, with no guess at other addresses.
    EXPECT_EQ(fetcher.requests.size(), 1u);

    fetcher.bodies["https://a.example/"] = "<html>no icons</html>";
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), std::nullopt);

    fetcher.bodies["https://a.example/"] = "<link rel=icon href=/f.ico>\xC0";  // not UTF-8
    fetcher.bodies["https://a.example/f.ico"] = "ICO";
    // Forgets the earlier calls so that the count below covers this search alone; it shows that
    // the icon was not fetched from an undecodable page.
    fetcher.requests.clear();
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), std::nullopt);
    EXPECT_EQ(fetcher.requests.size(), 1u);

    // The chosen icon is over its cap.
    fetcher.bodies["https://a.example/"] = "<link rel=icon href=/f.ico>";
    // One byte over the cap is enough for the fetcher to refuse.
    fetcher.bodies["https://a.example/f.ico"] = std::string(icon + 1, 'x');
    EXPECT_EQ(SiteIconSearch::iconData("https://a.example/", fetcher), std::nullopt);
}

}  // namespace
}  // namespace qb
