// Display name to bundle folder: replacements, refusals and the stay-in-the-folder rule.
#include <gtest/gtest.h>

#include "core/base/QuillbayError.h"
#include "core/web/BundleFolder.h"

namespace qb {
namespace {

// Checks how a display name becomes a folder name ending in .app and how a path is judged to lie
// directly in the apps folder. The tests compare strings against this made-up root and create no
// files, so the folder need not exist. A bundle path is expected to be the root, one slash and the
// folder name; a name that cannot be used surfaces as a QuillbayError with a fixed text.
const std::string root = "/home/a/.local/share/quillbay/apps";

TEST(BundleFolderTest, ReplacesSeparatorsAndKeepsEverythingElse) {
    // A slash, a colon and a NUL each become one hyphen while dots and spaces stay, so "../etc"
    // gives "..-etc.app", a single folder name that cannot climb out of the root. The NUL case
    // passes its length of 3, since a plain literal would end after "a".
    const std::pair<std::string, std::string> cases[] = {
        {"Mail", "Mail.app"},
        {"A/B", "A-B.app"},
        {"../etc", "..-etc.app"},
        {"/", "-.app"},
        {"a:b", "a-b.app"},
        {std::string("a\0b", 3), "a-b.app"},
        {"...", "....app"},
        {".hidden", ".hidden.app"},
        {" Mail ", " Mail .app"},
        {"Café ☕", "Café ☕.app"},
        {"x\xFFy", "x\uFFFDy.app"},
    };
    for (const auto& [name, folder] : cases) {
        EXPECT_EQ(BundleFolder::folderName(name), folder);
        EXPECT_EQ(BundleFolder::bundlePath(root, name), root + "/" + folder);
    }
}

TEST(BundleFolderTest, RefusesEmptyDotsAndControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "A web app needs a name."},
        {".", "\u201C.\u201D cannot be used as an app name."},
        {"..", "\u201C..\u201D cannot be used as an app name."},
        {"Mail\n", "An app name cannot contain control characters."},
        {"a\tb", "An app name cannot contain control characters."},
        {"a\x7F", "An app name cannot contain control characters."},
        {"a\u0085", "An app name cannot contain control characters."},
        {"\x1B[31m", "An app name cannot contain control characters."},
    };
    for (const auto& [name, message] : cases) {
        try {
            BundleFolder::bundlePath(root, name);
            // Reached only when bundlePath returned instead of throwing.
            ADD_FAILURE() << name;
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error, QuillbayError("usage", message, 1));
        }
    }
}

TEST(BundleFolderTest, TrailingSlashOfTheAppsFolderIsIgnored) {
    EXPECT_EQ(BundleFolder::bundlePath(root + "/", "Mail"), root + "/Mail.app");
}

TEST(BundleFolderTest, DirectlyInsideComparesLexically) {
    EXPECT_TRUE(BundleFolder::isDirectlyInside(root, root + "/Mail.app"));
    EXPECT_TRUE(BundleFolder::isDirectlyInside(root + "/", root + "/./Mail.app/"));
    EXPECT_FALSE(BundleFolder::isDirectlyInside(root, root + "/x/Mail.app"));
    EXPECT_FALSE(BundleFolder::isDirectlyInside(root, root + "/../Mail.app"));
    // "x/.." resolves to the root itself, and the root does not count as being inside itself.
    EXPECT_FALSE(BundleFolder::isDirectlyInside(root, root + "/x/.."));
    EXPECT_FALSE(BundleFolder::isDirectlyInside(root, root));
    EXPECT_FALSE(BundleFolder::isDirectlyInside(root, "/elsewhere/Mail.app"));
}

}  // namespace
}  // namespace qb
