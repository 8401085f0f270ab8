// Display name to bundle folder. Names arrive from the command line, the settings and the
// configuration file, so a name must never add path components or step out of the apps folder.
#include "core/web/BundleFolder.h"

#include <filesystem>

#include <unicode/utf8.h>

#include "core/base/QuillbayError.h"

namespace qb::BundleFolder {

namespace {

std::filesystem::path normalFolder(std::string_view folder) {
    std::filesystem::path p = std::filesystem::path(std::string(folder)).lexically_normal();
    // "/a/b/" normalises to "/a/b/" with an empty last component: drop it so parents compare.
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

}  // namespace

std::string folderName(std::string_view displayName) {
    if (displayName.empty()) throw QuillbayError::usage("A web app needs a name.");
    if (displayName == "." || displayName == "..") {
        throw QuillbayError::usage("\u201C" + std::string(displayName) + "\u201D cannot be used as an app name.");
    }

    std::string safe;
    safe.reserve(displayName.size() + 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(displayName.data());
    const auto length = static_cast<int32_t>(displayName.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;
        if (c == '/' || c == ':' || c == 0) {
            safe += '-';
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            throw QuillbayError::usage("An app name cannot contain control characters.");
        }
        char buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buffer), n, c);
        safe.append(buffer, static_cast<size_t>(n));
    }
    return safe + ".app";
}

std::string bundlePath(std::string_view appsRoot, std::string_view displayName) {
    const std::filesystem::path root(std::string{appsRoot});
    const std::string path = (root / folderName(displayName)).string();
    if (!isDirectlyInside(appsRoot, path)) {
        throw QuillbayError::usage("\u201C" + std::string(displayName) + "\u201D would not stay in the apps folder.");
    }
    return path;
}

bool isDirectlyInside(std::string_view appsRoot, std::string_view path) {
    const std::filesystem::path normal = normalFolder(path);
    if (!normal.has_filename()) return false;
    const std::string name = normal.filename().string();
    if (name == "." || name == "..") return false;
    return normal.parent_path() == normalFolder(appsRoot);
}

}  // namespace qb::BundleFolder
