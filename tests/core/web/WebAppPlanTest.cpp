// Address check, slugs, bundle identifiers and the bundle plan's texts.
#include <gtest/gtest.h>

#include "core/base/QuillbayError.h"
#include "core/identity/StableIdentity.h"
#include "core/web/WebAddress.h"
#include "core/web/WebAppBundlePlan.h"
#include "core/web/WebAppSlug.h"

namespace qb {
namespace {

// Covers the steps from what a user types to the texts stored in a web-app bundle. An address is
// trimmed, checked and escaped, or refused with the input quoted. A name becomes a slug, the slug
// becomes a bundle identifier, and the plan combines name, slug, address, identifier and
// data-store id into a path, an Info.plist and a JSON stub.
TEST(WebAddressTest, AcceptsHttpAndHttpsWithHostReturningTheTrimmedText) {
    EXPECT_EQ(validatedWebURL("  https://mail.example.com/inbox?x=1 \n"), "https://mail.example.com/inbox?x=1");
    // Scheme and host keep the case they were typed in, although the scheme is matched without
    // regard to case.
    EXPECT_EQ(validatedWebURL("HTTPS://Example.com"), "HTTPS://Example.com");
    // Trimming covers Unicode white space too, here a no-break space in front and a line separator
    // at the end.
    EXPECT_EQ(validatedWebURL("\u00A0http://a.b\u2028"), "http://a.b");
    // Pasted addresses with characters browsers accept are escaped outside the host.
    EXPECT_EQ(validatedWebURL("https://git.example/issues?label_name[]=bug"),
              "https://git.example/issues?label_name%5B%5D=bug");
    // The space becomes %20 and the bar %7C because they stand in the path. The same two
    // characters inside a host are refused in the next test.
    EXPECT_EQ(validatedWebURL("https://wiki.example/A page|x"), "https://wiki.example/A%20page%7Cx");
}

TEST(WebAddressTest, RefusesOtherAddressesQuotingTheInputUntrimmed) {
    for (const char* input : {"mail.example.com", " ftp://example.com ", "https://", "https:///path",
                              "mailto:a@example.com", "", "   ",
                              "https://exa mple.com/", "https://a.example|b/"}) {
        try {
            validatedWebURL(input);
            ADD_FAILURE() << input;
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error, QuillbayError("usage",
                                           "\u201C" + std::string(input) +
                                               "\u201D needs to be an http or https address.",
                                           1));
        }
    }
}

TEST(WebAppSlugTest, SlugsOfUnicodeNames) {
    // A run of characters that are neither letters nor numbers becomes one hyphen, and none is
    // left at the ends: "  --Hello,  World--  " gives "hello-world". When nothing remains the slug
    // is "app". Composed and decomposed "é" are not unified, so those two names get different
    // slugs.
    const std::pair<const char*, const char*> cases[] = {
        {"My Mail", "my-mail"},
        {"  --Hello,  World--  ", "hello-world"},
        {"Café 2", "café-2"},
        {"Cafe\u0301 2", "cafe\u0301-2"},           // decomposed é stays one character
        {"ÄRGER Über", "ärger-über"},
        {"Σίσυφος", "σίσυφος"},                     // full lower-casing, final sigma
        {"İstanbul", "i\u0307stanbul"},             // root-locale lower-casing
        {"日本語 メール", "日本語-メール"},
        {"Mail ½ Ⅻ", "mail-½-ⅻ"},                   // numbers of other kinds count
        {"a😀b", "a-b"},
        {"!!!", "app"},
        {"", "app"},
        {"Straße", "straße"},
        {"x\xFFy", "x-y"},                          // invalid UTF-8 is not a letter
    };
    for (const auto& [name, slug] : cases) EXPECT_EQ(slugify(name), slug) << name;
}

TEST(WebAppSlugTest, BundleIdentifierPrefixesTheSlug) {
    EXPECT_EQ(bundleIdentifier("my-mail"), "app.quillbay.web.my-mail");
}

// Only the name varies between the tests that use this. The data-store id is derived from the
// fixed identifier, which is why both expected texts below hold the same UUID.
WebAppBundlePlan mailPlan(std::string name = "Mail") {
    return WebAppBundlePlan(std::move(name), "mail", "https://mail.example.com/?a=1&b=2",
                            "app.quillbay.web.mail", StableIdentity::dataStoreIdentifier("app.quillbay.web.mail"),
                            "/home/a/.local/share/quillbay/apps");
}

TEST(WebAppBundlePlanTest, BundlePathIsTheNameInTheAppsFolder) {
    EXPECT_EQ(mailPlan().bundlePath, "/home/a/.local/share/quillbay/apps/Mail.app");
    EXPECT_EQ(mailPlan("A/B").bundlePath, "/home/a/.local/share/quillbay/apps/A-B.app");
    // The exception comes from building the plan, so no plan exists for a name without a usable
    // folder.
    EXPECT_THROW(mailPlan(".."), QuillbayError);
}

TEST(WebAppBundlePlanTest, InfoPlistTextIsExact) {
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "  <key>CFBundleDevelopmentRegion</key>\n  <string>en</string>\n"
        "  <key>CFBundleExecutable</key>\n  <string>QuillbayWebHost</string>\n"
        "  <key>CFBundleIconFile</key>\n  <string>AppIcon</string>\n"
        "  <key>CFBundleIdentifier</key>\n  <string>app.quillbay.web.mail</string>\n"
        "  <key>CFBundleInfoDictionaryVersion</key>\n  <string>6.0</string>\n"
        "  <key>CFBundleName</key>\n  <string>Tom &amp; Jerry's &lt;&quot;Mail&quot;&gt;</string>\n"
        "  <key>CFBundleDisplayName</key>\n  <string>Tom &amp; Jerry's &lt;&quot;Mail&quot;&gt;</string>\n"
        "  <key>CFBundlePackageType</key>\n  <string>APPL</string>\n"
        "  <key>CFBundleShortVersionString</key>\n  <string>1.0.2</string>\n"
        "  <key>CFBundleVersion</key>\n  <string>1</string>\n"
        "  <key>LSMinimumSystemVersion</key>\n  <string>14.0</string>\n"
        "  <key>NSHighResolutionCapable</key>\n  <true/>\n"
        "  <key>NSPrincipalClass</key>\n  <string>NSApplication</string>\n"
        "  <key>QBSlug</key>\n  <string>mail</string>\n"
        "  <key>QBURL</key>\n  <string>https://mail.example.com/?a=1&amp;b=2</string>\n"
        "  <key>QBDataStoreUUID</key>\n  <string>57000C7D-08E0-5E7B-B169-FE174F42106E</string>\n"
        "</dict>\n"
        "</plist>";
    // The name goes in twice, as bundle name and display name, with "&", "<", ">" and double
    // quotes escaped while the apostrophe stays. The address gets the same treatment. The text
    // ends without a line break.
    EXPECT_EQ(mailPlan("Tom & Jerry's <\"Mail\">").infoPlist(), expected);
}

TEST(WebAppBundlePlanTest, StubJSONIsCompactSortedAndUnescapedForXML) {
    // Keys come in alphabetical order without spaces, so equal plans give equal bytes. Only the
    // double quotes need a backslash here; "&" and "<" stay as they are.
    EXPECT_EQ(mailPlan("Tom & \"Jerry\" <x>").stubJSON(),
              "{\"bundleIdentifier\":\"app.quillbay.web.mail\","
              "\"dataStoreIdentifier\":\"57000C7D-08E0-5E7B-B169-FE174F42106E\","
              "\"name\":\"Tom & \\\"Jerry\\\" <x>\",\"slug\":\"mail\","
              "\"url\":\"https://mail.example.com/?a=1&b=2\"}");
}

}  // namespace
}  // namespace qb
