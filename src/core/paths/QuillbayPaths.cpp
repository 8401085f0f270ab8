// Plain concatenation on purpose: both socket ends must compute byte-identical paths,
// and resolving links or normalising could make them differ.
#include "core/paths/QuillbayPaths.h"

namespace qb::QuillbayPaths {

namespace {

std::string joined(std::string_view home, std::string_view suffix) {
    std::string path;
    path.reserve(home.size() + suffix.size());
    path.append(home);
    path.append(suffix);
    return path;
}

constexpr std::string_view supportSuffix = "/Library/Application Support/Quillbay";
constexpr std::string_view configSuffix = "/.config/quillbay";

}  // namespace

std::string appsDirectory(std::string_view home) { return joined(home, "/Applications/Quillbay Apps"); }
std::string configDirectory(std::string_view home) { return joined(home, configSuffix); }
std::string configFile(std::string_view home) { return configDirectory(home) + "/config.toml"; }
std::string applicationSupport(std::string_view home) { return joined(home, supportSuffix); }
std::string socketFile(std::string_view home) { return applicationSupport(home) + "/quillbay.sock"; }
std::string fallbackSocketFile(std::string_view home) { return configDirectory(home) + "/quillbay.sock"; }
std::string updateStampFile(std::string_view home) { return applicationSupport(home) + "/update-check.json"; }
std::string accessibilityGrantFile(std::string_view home) {
    return applicationSupport(home) + "/accessibility-grant.txt";
}
std::string commandFile(std::string_view home) { return applicationSupport(home) + "/agent.command"; }

std::string resolvedSocketFile(std::string_view home, std::size_t pathLimit) {
    std::string preferred = socketFile(home);
    if (preferred.size() <= pathLimit) return preferred;
    return fallbackSocketFile(home);
}

std::vector<std::string> preferredCLILinks(std::string_view home) {
    return {"/usr/local/bin/quillbay", joined(home, "/.local/bin/quillbay")};
}

}  // namespace qb::QuillbayPaths
