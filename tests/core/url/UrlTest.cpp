// URI reference parsing, RFC 3986 resolution examples and serialisation round trips.
#include "core/url/Url.h"

#include <gtest/gtest.h>

namespace qb {

void PrintTo(const UrlQueryItem& item, std::ostream* out) { *out << item.name << "=" << item.value.value_or("<none>"); }

namespace {

TEST(UrlTest, ParsesEveryComponent) {
    const auto url = Url::parse("HTTPS://User:Pa%20ss@Example.COM:8443/a/b%2Fc;p?x=1&y=%41+b&z#frag/?");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->userInfo, "User:Pa%20ss");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b%2Fc;p");
    EXPECT_EQ(url->decodedPath(), "/a/b/c;p");
    EXPECT_EQ(url->query, "x=1&y=%41+b&z");
    EXPECT_EQ(url->fragment, "frag/?");
    const std::vector<UrlQueryItem> items{{"x", "1"}, {"y", "A+b"}, {"z", std::nullopt}};
    EXPECT_EQ(url->queryItems(), items);
    EXPECT_EQ(url->text(), "https://User:Pa%20ss@example.com:8443/a/b%2Fc;p?x=1&y=%41+b&z#frag/?");
}

TEST(UrlTest, ShapesOfReferences) {
    struct Case {
        const char* text;
        const char* scheme;
        bool hasAuthority;
        const char* host;
        const char* path;
        bool hasHost;
    };
    const Case cases[] = {
        {"mailto:someone@example.com", "mailto", false, "", "someone@example.com", false},
        {"tel:+1-555-0100", "tel", false, "", "+1-555-0100", false},
        {"about:blank", "about", false, "", "blank", false},
        {"example.com", "", false, "", "example.com", false},
        {"/favicon.png", "", false, "", "/favicon.png", false},
        {"//cdn.example.com/i.png", "", true, "cdn.example.com", "/i.png", true},
        {"https:///path", "https", true, "", "/path", false},
        {"http://[::1]:8080/", "http", true, "[::1]", "/", true},
        {"http://[v1.fe80::a+en1]/", "http", true, "[v1.fe80::a+en1]", "/", true},
        {"https://Bücher.Example/ä", "https", true, "bücher.example", "/ä", true},
        {"https://ÉCOLE.fr", "https", true, "école.fr", "", true},
        {"http://a:/x", "http", true, "a", "/x", true},
        {"data:image/png;base64,AAAA", "data", false, "", "image/png;base64,AAAA", false},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host.has_value(), c.hasAuthority) << c.text;
        EXPECT_EQ(url->host.value_or(""), c.host) << c.text;
        EXPECT_EQ(url->path, c.path) << c.text;
        EXPECT_EQ(url->hasHost(), c.hasHost) << c.text;
    }
}

TEST(UrlTest, RejectsTextOutsideTheGrammar) {
    for (const char* text : {"", "https://exa mple.com", " https://example.com", "https://example.com/a b",
                             "https://example.com/\x01", "https://example.com/%zz", "https://example.com/%4",
                             "https://example.com:99999/", "https://example.com:8o/", "http://[::1/",
                             "http://[nothex]/", "http://a@b@c/", "https://example.com/<x>", "http://a/b|c",
                             "http://a/#x#y", "1abc:def", "a b:c", "http://\xC3(/", "https://exa\"mple.com"}) {
        EXPECT_FALSE(Url::parse(text).has_value()) << text;
    }
}

// RFC 3986 section 5.4: every normal and abnormal example.
TEST(UrlTest, ResolvesTheRfcExamples) {
    const char* base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, expected] : cases) {
        const auto resolved = Url::parse(reference, base);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->text(), expected) << reference;
    }
}

TEST(UrlTest, ResolutionNeedsAnAbsoluteBaseAndAParsableReference) {
    EXPECT_EQ(Url::parse("icon.png", "https://example.com")->text(), "https://example.com/icon.png");
    EXPECT_EQ(Url::parse("", "https://example.com/a#f"), std::nullopt);
    EXPECT_EQ(Url::parse("/x", "/relative/base"), std::nullopt);
    EXPECT_EQ(Url::parse("/x", "not a url"), std::nullopt);
    EXPECT_EQ(Url::parse("a b.png", "https://example.com/"), std::nullopt);
}

TEST(UrlTest, QueryItems) {
    struct Case {
        const char* text;
        std::vector<UrlQueryItem> items;
    };
    const Case cases[] = {
        {"https://a/", {}},
        {"https://a/?", {}},
        {"https://a/?client_id=1&Redirect_URI=https%3A%2F%2Fb%2F", {{"client_id", "1"}, {"Redirect_URI", "https://b/"}}},
        {"https://a/?a=&=b&&c=d=e", {{"a", ""}, {"", "b"}, {"", std::nullopt}, {"c", "d=e"}}},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->queryItems(), c.items) << c.text;
    }
    EXPECT_EQ(Url::percentDecode("%zz%4%41%e2%82%ac%"), "%zz%4A\xE2\x82\xAC%");
}

TEST(UrlTest, EscapedForParsingMakesEngineAddressesParse) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"https://git.example/issues?label_name[]=bug", "https://git.example/issues?label_name%5B%5D=bug"},
        {"https://x.example/a[1]/b#f[2]", "https://x.example/a%5B1%5D/b#f%5B2%5D"},
        {"http://[::1]:8080/p[]", "http://[::1]:8080/p%5B%5D"},
        {"https://x.example/a b|c{d}^`\\\"<>", "https://x.example/a%20b%7Cc%7Bd%7D%5E%60%5C%22%3C%3E"},
        {"https://x.example/100%/%41%4", "https://x.example/100%25/%41%254"},
        {"https://x.example/caf\xC3\xA9?q=\x01", "https://x.example/caf\xC3\xA9?q=%01"},
        {"mailto:a@b.example?subject=[x]", "mailto:a@b.example?subject=%5Bx%5D"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string escaped = Url::escapedForParsing(c.in);
        EXPECT_EQ(escaped, c.out) << c.in;
        EXPECT_EQ(Url::parse(escaped).has_value(), !c.out.empty()) << c.in;
    }
}

}  // namespace
}  // namespace qb
