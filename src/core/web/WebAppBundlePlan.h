// Everything the bundle writer needs for one web app, and the two texts written into its
// bundle: Contents/Info.plist and Contents/Resources/stub.json.
#pragma once

#include <string>
#include <string_view>

#include "core/identity/Uuid.h"

namespace qb {

struct WebAppBundlePlan {
    // The name of the web-host program inside every bundle (Contents/MacOS/<it>).
    static constexpr std::string_view executableName = "QuillbayWebHost";

    // Stores the first five as given; bundlePath = BundleFolder::bundlePath(appsRoot, name).
    // Throws QuillbayError::usage when the name cannot be a bundle folder (see BundleFolder).
    WebAppBundlePlan(std::string name, std::string slug, std::string url, std::string bundleIdentifier,
                     Uuid dataStoreIdentifier, std::string_view appsRoot);

    std::string name;               // display name; also the bundle's folder name
    std::string slug;
    std::string url;
    std::string bundleIdentifier;   // "app.quillbay.web.<slug>"
    Uuid dataStoreIdentifier;
    std::string bundlePath;         // absolute path of the bundle folder

    // The XML property list, lines joined by "\n", no final line feed. Texts are escaped
    // (& < > " in that order; the apostrophe stays); the UUID is written upper-case.
    std::string infoPlist() const;
    // Compact JSON with sorted keys: bundleIdentifier, dataStoreIdentifier, name, slug, url.
    std::string stubJSON() const;

    friend bool operator==(const WebAppBundlePlan&, const WebAppBundlePlan&) = default;
};

// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", "\"" → "&quot;", in this order.
std::string escapePlistText(std::string_view text);

}  // namespace qb
