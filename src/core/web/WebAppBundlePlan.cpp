// The bundle plan's texts. The web host reads QBURL, QBSlug and QBDataStoreUUID back from the
// Info.plist, and the writer reads CFBundleIdentifier, so the layout is fixed line by line.
#include "core/web/WebAppBundlePlan.h"

#include <utility>
#include <vector>

#include "core/base/QuillbayVersion.h"
#include "core/json/JSONValue.h"
#include "core/web/BundleFolder.h"

namespace qb {

// Holds the data of one web app and renders it as two texts. The constructor moves its arguments
// into the members, then derives bundlePath from this->name, because the parameter of that name
// has been moved from by then; this needs bundlePath to be declared after name. infoPlist escapes
// the texts while filling its table and then writes the rows as they are, while stubJSON hands the
// plain texts to JSONValue.
WebAppBundlePlan::WebAppBundlePlan(std::string name, std::string slug, std::string url,
                                   std::string bundleIdentifier, Uuid dataStoreIdentifier,
                                   std::string_view appsRoot)
    : name(std::move(name)),
      slug(std::move(slug)),
      url(std::move(url)),
      bundleIdentifier(std::move(bundleIdentifier)),
      dataStoreIdentifier(dataStoreIdentifier),
      bundlePath(BundleFolder::bundlePath(appsRoot, this->name)) {}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again, as it could be with one replacement after another.
std::string escapePlistText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string WebAppBundlePlan::infoPlist() const {
    // value goes into the XML unchanged, so text that may hold markup characters has to be escaped
    // when the row is made. With isTrue set, value is ignored and a boolean is written.
    struct Row {
        std::string_view key;
        std::string value;
        bool isTrue = false;
    };
    // The rows are written in this order.
    const std::vector<Row> rows = {
        {"CFBundleDevelopmentRegion", "en"},
        {"CFBundleExecutable", escapePlistText(executableName)},
        {"CFBundleIconFile", "AppIcon"},
        {"CFBundleIdentifier", escapePlistText(bundleIdentifier)},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleName", escapePlistText(name)},
        {"CFBundleDisplayName", escapePlistText(name)},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleShortVersionString", std::string(QuillbayVersion::current)},
        {"CFBundleVersion", "1"},
        {"LSMinimumSystemVersion", "14.0"},
        {"NSHighResolutionCapable", "", true},
        {"NSPrincipalClass", "NSApplication"},
        {"QBSlug", escapePlistText(slug)},
        {"QBURL", escapePlistText(url)},
        {"QBDataStoreUUID", dataStoreIdentifier.text()},
    };

    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n";
    for (const Row& row : rows) {
        text += "  <key>";
        text += row.key;
        text += "</key>\n";
        if (row.isTrue) {
            text += "  <true/>\n";
        } else {
            text += "  <string>" + row.value + "</string>\n";
        }
    }
    text += "</dict>\n</plist>";
    return text;
}

std::string WebAppBundlePlan::stubJSON() const {
    // The members are passed unescaped: XML entities would become part of the JSON strings.
    const JSONValue::Object members = {
        {"bundleIdentifier", JSONValue(bundleIdentifier)},
        {"dataStoreIdentifier", JSONValue(dataStoreIdentifier.text())},
        {"name", JSONValue(name)},
        {"slug", JSONValue(slug)},
        {"url", JSONValue(url)},
    };
    return JSONValue(members).canonicalString();
}

}  // namespace qb
