// Version-5 UUIDs against published examples, and the data-store identifiers of web apps.
#include "core/identity/StableIdentity.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Both constants are parsed during static initialisation, before a test runs, and are dereferenced
// without a check. The literals must therefore stay valid, and Uuid::parse must not need globals
// of other source files that may not be set up yet.
const Uuid dnsNamespace = *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
const Uuid urlNamespace = *Uuid::parse("6ba7b811-9dad-11d1-80b4-00c04fd430c8");

TEST(StableIdentityTest, PublishedVersion5Examples) {
    EXPECT_EQ(StableIdentity::uuidV5(dnsNamespace, "www.example.com").text(), "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
    EXPECT_EQ(StableIdentity::uuidV5(dnsNamespace, "python.org").text(), "886313E1-3B8A-5372-9B90-0C9AEE199E5D");
    EXPECT_EQ(StableIdentity::uuidV5(urlNamespace, "http://python.org/").text(), "4C565F0D-3F5A-5890-B41B-20CF47701C5E");
}

// These values pin the namespace and the hashing together: a change to either would give existing
// names new identifiers. Case counts, so mail and Mail differ, and an empty name still gets an
// identifier.
TEST(StableIdentityTest, DataStoreIdentifiersTakeTheNameByteForByte) {
    EXPECT_EQ(StableIdentity::dataStoreNamespace().text(), "D4A7E1C2-53B9-4000-8000-000000000001");
    EXPECT_EQ(StableIdentity::dataStoreIdentifier("app.quillbay.web.mail").text(),
              "57000C7D-08E0-5E7B-B169-FE174F42106E");
    EXPECT_EQ(StableIdentity::dataStoreIdentifier("app.quillbay.web.Mail").text(),
              "43BD3BFA-451E-5337-AB83-0A62FBC1835D");
    EXPECT_EQ(StableIdentity::dataStoreIdentifier("").text(), "5B3660CF-6229-53B3-9B5E-7768909C039C");
}

TEST(StableIdentityTest, VersionAndVariantDigits) {
    for (const char* name : {"", "a", "app.quillbay.web.x", "\xC3\xA9"}) {
        const std::string text = StableIdentity::dataStoreIdentifier(name).text();
        // In the 8-4-4-4-12 layout the third group starts at index 8 + 1 + 4 + 1 = 14, and its
        // first digit is the version.
        EXPECT_EQ(text[14], '5') << text;
        // The fourth group starts at index 19. The top two bits of its first digit are fixed at
        // 10, which leaves 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    }
}

TEST(UuidTest, ParsesBothCasesAndRejectsOtherForms) {
    EXPECT_EQ(Uuid::parse("2ed6657d-e927-568b-95e1-2665a8aea6a2"), Uuid::parse("2ED6657D-E927-568B-95E1-2665A8AEA6A2"));
    // The refused forms are no text, no hyphens, surrounding braces, a last digit that is not
    // hexadecimal, and a plus sign in place of the last hyphen.
    for (const char* bad : {"", "2ed6657de927568b95e12665a8aea6a2", "{2ed6657d-e927-568b-95e1-2665a8aea6a2}",
                            "2ed6657d-e927-568b-95e1-2665a8aea6ag", "2ed6657d-e927-568b-95e1+2665a8aea6a2"}) {
        EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace qb
