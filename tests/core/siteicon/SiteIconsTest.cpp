// Icon candidates from real-looking pages and manifests, and the choice among them.
#include "core/siteicon/SiteIcons.h"

#include <gtest/gtest.h>

namespace qb {

// Found by GoogleTest through the argument's namespace, so it has to stay in qb itself; inside the
// unnamed namespace below it would be missed and failures would print raw bytes.
void PrintTo(const IconCandidate& c, std::ostream* out) {
    *out << "{" << c.url << ", " << (c.size ? std::to_string(*c.size) : "none") << ", " << c.rel << "}";
}

namespace {

using SiteIcons::bestIconURL;
using SiteIcons::iconCandidatesFromHtml;
using SiteIcons::iconCandidatesFromManifest;

// The base for relative links. "legacy.ico" replaces the last path part and becomes
// /app/legacy.ico, while "/favicon-32.png" starts at the host.
constexpr std::string_view page = "https://mail.example.com/app/inbox";

// Tag and attribute names match in either case, and rel comes back in lower case. Links drop out
// for a rel that is no icon, a missing href or an address that does not end up as a web address,
// as with data:, ftp: and javascript:. Only the first manifest is kept.
TEST(SiteIconsTest, CandidatesOfARealPage) {
    const std::string html = R"HTML(<!doctype html>
<html><head>
  <meta charset="utf-8">
  <title>(3) Inbox</title>
  <link rel="stylesheet" href="/style.css">
  <link rel="icon" type="image/png" sizes="16x16 32x32" href="/favicon-32.png">
  <LINK REL=ICON HREF=legacy.ico>
  <link rel='apple-touch-icon' href='https://cdn.example.com/touch.png'>
  <link rel="shortcut icon" href="data:image/png;base64,AAAA">
  <link rel="mask-icon" href="/mask.svg" sizes="any">
  <link href="//static.example.com/i/192.png" rel="icon" sizes="192x192">
  <link rel="icon" href="ftp://files.example.com/icon.png">
  <link rel="icon" href="javascript:alert(1)">
  <link rel="icon" href="/has space.png">
  <link rel="icon">
  <link rel="manifest" href="/manifest.webmanifest">
  <link rel="manifest" href="/second.webmanifest">
</head><body><linkish rel="icon" href="/not-a-link.png"></body></html>)HTML";
    // Of "16x16 32x32" the larger size is kept, "any" counts as no size, and the address starting
    // with // takes https from the page.
    const std::vector<IconCandidate> expected{
        {"https://mail.example.com/favicon-32.png", 32, "icon"},
        {"https://mail.example.com/app/legacy.ico", std::nullopt, "icon"},
        {"https://cdn.example.com/touch.png", std::nullopt, "apple-touch-icon"},
        {"https://mail.example.com/mask.svg", std::nullopt, "mask-icon"},
        {"https://static.example.com/i/192.png", 192, "icon"},
        {"https://mail.example.com/has%20space.png", std::nullopt, "icon"},  // as a browser reads it
        {"https://mail.example.com/manifest.webmanifest", std::nullopt, "manifest"},
    };
    EXPECT_EQ(iconCandidatesFromHtml(html, page), expected);
    // 192 + 20 for the .png address beats the apple-touch icon's 32 + 50 + 20.
    EXPECT_EQ(bestIconURL(expected), "https://static.example.com/i/192.png");
}

TEST(SiteIconsTest, ScannerEdgeCases) {
    struct Case {
        const char* html;
        std::vector<IconCandidate> expected;
    };
    // The tag name must end after "link": a hyphen ends it, a letter does not, so <link-x is read
    // and <linkx is not. The last row shows that the manifest is listed after the icons even when
    // the page names it first.
    const Case cases[] = {
        {"", {}},
        {"<link rel=icon href=/a.png", {}},  // no closing ">"
        {"<link\nrel=icon\thref=/a.png>", {{"https://mail.example.com/a.png", std::nullopt, "icon"}}},
        // VT and NEL separate attributes as ICU's \s does.
        {"<link rel=icon\vhref=/a.png>", {{"https://mail.example.com/a.png", std::nullopt, "icon"}}},
        {"<link rel=icon\xC2\x85sizes=\xC2\x85" "24x24\xC2\x85href=/a.png>",
         {{"https://mail.example.com/a.png", 24, "icon"}}},
        {"<link-x rel=icon href=/a.png>", {{"https://mail.example.com/a.png", std::nullopt, "icon"}}},
        {"<linkx rel=icon href=/a.png>", {}},
        // The first "href" wins, also as the tail of a longer hyphenated name.
        {"<link rel=icon data-href=/first.png href=/second.png>",
         {{"https://mail.example.com/first.png", std::nullopt, "icon"}}},
        {"<link rel = \"Apple-Touch-Icon Precomposed\" href = \"/t.png\" >",
         {{"https://mail.example.com/t.png", std::nullopt, "apple-touch-icon precomposed"}}},
        // An unclosed quote is read as a bare value, quote included.
        {"<link rel=icon href=\"/a.png>", {}},
        {"<link rel=icon href=/a.png sizes=\"48x48,16x16\">", {{"https://mail.example.com/a.png", 48, "icon"}}},
        {"<link rel=icon href=''>", {}},
        {"<link rel=manifest href=m.json><link rel=icon href=/i.png>",
         {{"https://mail.example.com/i.png", std::nullopt, "icon"},
          {"https://mail.example.com/app/m.json", std::nullopt, "manifest"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(iconCandidatesFromHtml(c.html, page), c.expected) << c.html;
    // Without a usable base nothing can be resolved, so the list is empty and no relative address
    // leaks out.
    EXPECT_EQ(iconCandidatesFromHtml("<link rel=icon href=/a.png>", "not a base"), std::vector<IconCandidate>{});
}

TEST(SiteIconsTest, AttributeValues) {
    using SiteIcons::detail::attribute;
    EXPECT_EQ(attribute("href", R"(<link href="a b" rel=x>)"), "a b");
    // Only the quote that opened the value closes it; the other kind is plain text inside.
    EXPECT_EQ(attribute("href", R"(<link href='a"b'>)"), "a\"b");
    EXPECT_EQ(attribute("href", "<link HREF=abc>"), "abc");
    // An empty quoted value is present but empty, which differs from the missing value two cases
    // below, where nothing follows the equals sign.
    EXPECT_EQ(attribute("href", "<link href=\"\">"), "");
    // The name has to match in full: "hreflang" goes on after it and "xhref" has a letter in
    // front. A hyphen in front is accepted, which is why data-href counts in the scanner test.
    EXPECT_EQ(attribute("href", "<link hreflang=en>"), std::nullopt);
    EXPECT_EQ(attribute("href", "<link xhref=a>"), std::nullopt);
    EXPECT_EQ(attribute("href", "<link href= >"), std::nullopt);
    EXPECT_EQ(attribute("rel", "<link rel=a rel=b>"), "a");
}

TEST(SiteIconsTest, AnnouncedSizes) {
    using SiteIcons::detail::iconSize;
    // The text is split at spaces and commas, the number before the x is read from each part, and
    // the largest one wins: "16x16,48x48" gives 48. The height is ignored, so "x16" has no size
    // and "12" alone is enough. A number too large for 64 bits is skipped, which leaves 8 from the
    // part after it.
    const std::pair<std::optional<std::string>, std::optional<std::int64_t>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"any", std::nullopt},
        {"32X32", 32},
        {"16x16,48x48", 48},
        {"16x16 32x32", 32},
        {" , 64x64,, any 24x24 ", 64},
        {"+20x20", 20},
        {"-5x-5", -5},
        {"x16", std::nullopt},
        {"12", 12},
        {"99999999999999999999x1 8x8", 8},
        {"+-3x3", std::nullopt},
    };
    for (const auto& [sizes, expected] : cases) EXPECT_EQ(iconSize(sizes), expected) << sizes.value_or("<none>");
}

TEST(SiteIconsTest, ManifestIcons) {
    // Bad entries drop out one by one: a data: or ftp: address, a src that is a number, a missing
    // src. A sizes value that is not text costs only the size, so any.svg stays in the list.
    const std::string manifest = R"({
      "name": "Mail",
      "icons": [
        {"src": "icons/192.png", "sizes": "192x192", "type": "image/png"},
        {"src": "/icons/512.png", "sizes": "512x512"},
        {"src": "data:image/png;base64,AAAA", "sizes": "1024x1024"},
        {"src": 7},
        {"src": "icons/any.svg", "sizes": 48},
        {"sizes": "64x64"},
        {"src": "ftp://files.example.com/icon.png"}
      ]
    })";
    const std::vector<IconCandidate> expected{
        {"https://mail.example.com/static/icons/192.png", 192, "manifest-icon"},
        {"https://mail.example.com/icons/512.png", 512, "manifest-icon"},
        {"https://mail.example.com/static/icons/any.svg", std::nullopt, "manifest-icon"},
    };
    // The base is the manifest's address and not the page's, hence /static/ in front of
    // icons/192.png.
    EXPECT_EQ(iconCandidatesFromManifest(manifest, "https://mail.example.com/static/app.webmanifest"), expected);
    // A UTF-8 byte order mark before the JSON is skipped.
    EXPECT_EQ(iconCandidatesFromManifest("\xEF\xBB\xBF{\"icons\":[{\"src\":\"/a.png\"}]}", "https://a.example/m.json"),
              (std::vector<IconCandidate>{{"https://a.example/a.png", std::nullopt, "manifest-icon"}}));

    // These documents give nothing at all. An icons list holding something other than an object is
    // rejected as a whole, even though its first entry is good, whereas an object with an unusable
    // src above loses only itself.
    for (const char* bad : {"", "not json", "{\"icons\": {\"src\": \"/a.png\"}}", "[{\"src\": \"/a.png\"}]",
                            "{\"icons\": [{\"src\": \"/a.png\"}, \"/b.png\"]}", "{\"icons\": null}",
                            "{\"icons\": [{\"src\": \"/a.png\"},]}"}) {
        EXPECT_EQ(iconCandidatesFromManifest(bad, "https://a.example/m.json"), std::vector<IconCandidate>{}) << bad;
    }
}

TEST(SiteIconsTest, Choice) {
    struct Case {
        std::vector<IconCandidate> candidates;
        std::optional<std::string> expected;
    };
    // A rank is the size, plus 50 for an apple-touch icon, plus 20 for .png, minus 10 for .svg. So
    // the 32 point I.PNG reaches 52 and beats the 51 of i.ico, and the 40 point SVG drops to 30
    // and loses to 31. At the limits the ranks are clamped to the same value, so the first
    // candidate wins as in any tie.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{"https://a/m.json", std::nullopt, "manifest"}}, std::nullopt},
        // 16x16 32x32 icon (32) against an apple-touch .png without size (32 + 50 + 20).
        {{{"https://a/f.ico", 32, "icon"}, {"https://a/t.png", std::nullopt, "apple-touch-icon"}}, "https://a/t.png"},
        // 512 + 20 beats 180 + 50 + 20.
        {{{"https://a/t.png", 180, "apple-touch-icon"}, {"https://a/512.png", 512, "manifest-icon"}},
         "https://a/512.png"},
        // Equal ranks: the first wins.
        {{{"https://a/1.ico", 64, "icon"}, {"https://a/2.ico", 64, "icon"}}, "https://a/1.ico"},
        // The manifest link never wins, whatever its rank would be.
        {{{"https://a/big.png", std::nullopt, "manifest"}, {"https://a/x.ico", 1, "icon"}}, "https://a/x.ico"},
        // SVG loses 10; upper-case extensions count.
        {{{"https://a/i.svg", 40, "icon"}, {"https://a/i.ico", 31, "icon"}}, "https://a/i.ico"},
        {{{"https://a/i.ico", 51, "icon"}, {"https://a/I.PNG", 32, "icon"}}, "https://a/I.PNG"},
        // Saturating arithmetic at the 64-bit limits.
        {{{"https://a/huge.png", INT64_MAX, "apple-touch-icon"}, {"https://a/b.png", INT64_MAX, "icon"}},
         "https://a/huge.png"},
        {{{"https://a/neg.svg", INT64_MIN, "icon"}, {"https://a/neg2.ico", INT64_MIN, "icon"}}, "https://a/neg.svg"},
    };
    for (const Case& c : cases) EXPECT_EQ(bestIconURL(c.candidates), c.expected);
    // Checks the clamped ranks directly, since the choice alone shows only which candidate won.
    // Without clamping, adding 70 to INT64_MAX would overflow a signed number, which is undefined
    // behaviour.
    EXPECT_EQ(SiteIcons::detail::rank({"https://a/huge.png", INT64_MAX, "apple-touch-icon"}), INT64_MAX);
    EXPECT_EQ(SiteIcons::detail::rank({"https://a/x.svg", INT64_MIN, "icon"}), INT64_MIN);
}

TEST(SiteIconsTest, IsPNG) {
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A};
    EXPECT_TRUE(SiteIcons::isPNG(png));
    // The first four bytes decide: exactly four are enough, three are too few, and empty input is
    // false rather than an error.
    EXPECT_TRUE(SiteIcons::isPNG(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    EXPECT_FALSE(SiteIcons::isPNG(std::vector<std::uint8_t>{0x89, 'P', 'N'}));
    EXPECT_FALSE(SiteIcons::isPNG(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
    EXPECT_FALSE(SiteIcons::isPNG({}));
}

}  // namespace
}  // namespace qb
