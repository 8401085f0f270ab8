// Reading XML property lists: the writer's own output, the value kinds, and refusals.
#include <gtest/gtest.h>

#include "core/identity/StableIdentity.h"
#include "core/web/PlistReader.h"
#include "core/web/WebAppBundlePlan.h"

namespace qb {
namespace {

// Feeds XML texts to the property-list reader and checks the typed values that come back. The
// first test is a round trip: the bundle plan writes its Info.plist and the reader must return the
// plan's own fields, with markup characters restored. The others cover the value kinds and the
// inputs for which the reader returns no value instead of throwing.
TEST(PlistReaderTest, ReadsBackWhatThePlanWrites) {
    const WebAppBundlePlan plan("Tom & \"Jerry\" <x>'s", "tom-jerry-x-s", "https://a.example/?q=1&r=<2>",
                                "app.quillbay.web.tom-jerry-x-s",
                                StableIdentity::dataStoreIdentifier("app.quillbay.web.tom-jerry-x-s"), "/apps");
    const auto plist = PlistReader::parse(plan.infoPlist());
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->stringFor("CFBundleIdentifier"), plan.bundleIdentifier);
    EXPECT_EQ(plist->stringFor("CFBundleName"), plan.name);
    EXPECT_EQ(plist->stringFor("QBURL"), plan.url);
    EXPECT_EQ(plist->stringFor("QBSlug"), plan.slug);
    EXPECT_EQ(plist->stringFor("QBDataStoreUUID"), plan.dataStoreIdentifier.text());
    ASSERT_TRUE(plist->find("NSHighResolutionCapable"));
    // asBool gives an optional, so it is checked before the next line dereferences it.
    ASSERT_TRUE(plist->find("NSHighResolutionCapable")->asBool());
    EXPECT_TRUE(*plist->find("NSHighResolutionCapable")->asBool());
    // Counts the keys so that one added to the plan, or lost in reading, is noticed even though
    // only some are compared above.
    EXPECT_EQ(plist->asDict()->size(), 16u);
}

TEST(PlistReaderTest, ReadsEveryValueKind) {
    const auto plist = PlistReader::parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<plist version=\"1.0\"><dict>"
        "<key>s</key><string> a&#x263A;&#65;<![CDATA[<&>]]> </string>"
        "<key>e</key><string/>"
        "<key>i</key><integer> -42 </integer>"
        "<key>big</key><integer>9223372036854775807</integer>"
        "<key>r</key><real>2.5</real>"
        "<key>f</key><false/>"
        "<key>a</key><array><integer>1</integer><array/><dict/><true></true></array>"
        "<key>d</key><dict><key>k</key><string>v</string></dict>"
        "</dict></plist>");
    ASSERT_TRUE(plist);
    // The hex reference gives U+263A, the decimal 65 gives "A", and CDATA passes "<&>" through as
    // it is. The outer spaces belong to the string, whereas those around -42 are ignored.
    EXPECT_EQ(plist->stringFor("s"), " a\u263A" "A<&> ");
    EXPECT_EQ(plist->stringFor("e"), "");
    EXPECT_EQ(*plist->find("i")->asInteger(), -42);
    // The largest 64-bit value still fits; one more, ending in 808, is among the refusals below.
    EXPECT_EQ(*plist->find("big")->asInteger(), INT64_MAX);
    EXPECT_EQ(plist->find("r")->value, (PlistValue{2.5}.value));
    EXPECT_FALSE(*plist->find("f")->asBool());
    const PlistValue::Array expectedArray = {PlistValue{std::int64_t{1}}, PlistValue{PlistValue::Array{}},
                                             PlistValue{PlistValue::Dict{}}, PlistValue{true}};
    EXPECT_EQ(*plist->find("a")->asArray(), expectedArray);
    EXPECT_EQ(plist->find("d")->stringFor("k"), "v");
    EXPECT_EQ(plist->find("missing"), nullptr);
    // A key that exists with another kind of value gives none, just as a missing key would; the
    // number is not turned into text.
    EXPECT_EQ(plist->stringFor("i"), std::nullopt);
}

TEST(PlistReaderTest, RefusesWhatIsNotAPropertyList) {
    std::string nested;
    // The 70 arrays are balanced and otherwise well formed, so it is their depth that gets them
    // refused. This bounds the nesting a file can demand.
    for (int i = 0; i < 70; ++i) nested += "<array>";
    for (int i = 0; i < 70; ++i) nested += "</array>";
    for (const std::string& text : {
             std::string(""),
             std::string("<plist></plist>"),
             std::string("<plist><dict><key>a</key></dict></plist>"),
             std::string("<plist><dict><string>a</string></dict></plist>"),
             std::string("<plist><dict></array></plist>"),
             std::string("<plist><string>a</plist>"),
             std::string("<plist><string>a &bogus; b</string></plist>"),
             std::string("<plist><string>&#0;</string></plist>"),
             std::string("<plist><integer>12x</integer></plist>"),
             std::string("<plist><integer>9223372036854775808</integer></plist>"),
             std::string("<plist><string>a</string></plist> trailing"),
             std::string("<plist><string>a</string><string>b</string></plist>"),
             std::string("<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><string>&x;</string></plist>"),
             std::string("<plist><data>AA==</data></plist><plist/>"),
             std::string("<plist><unknown/></plist>"),
             "<plist>" + nested + "</plist>",
             std::string("{\"CFBundleIdentifier\": \"x\"}"),
         }) {
        // One fault anywhere refuses the whole text: no partly read value comes back, even when a
        // complete list precedes the trailing text.
        EXPECT_EQ(PlistReader::parse(text), std::nullopt) << text;
    }
}

TEST(PlistReaderTest, ReadsAFileAndGivesNoneWhenMissing) {
    EXPECT_EQ(PlistReader::readFile("/nonexistent/Info.plist"), std::nullopt);
    // "/" exists but is a folder, so this covers a path that is there and still cannot be read as
    // a file.
    EXPECT_EQ(PlistReader::readFile("/"), std::nullopt);
}

}  // namespace
}  // namespace qb
