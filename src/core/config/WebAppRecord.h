// One web app of config.toml: its settings and the slug that names its table.
#pragma once

#include <optional>
#include <string>

namespace qb {

struct WebAppSpec {
    std::string url;  // never empty in a decoded configuration
    std::string name;
    std::string bundleIdentifier;
    std::optional<std::string> hotkey;  // chord text; absent or empty: none
    std::optional<std::string> tile;    // tile slot name
    std::string userCSS;                // empty: none
    std::string userJS;                 // empty: none
    std::optional<std::string> iconPath;
    bool standardUserAgent = true;  // false: the host sends its own product user agent

    friend bool operator==(const WebAppSpec&, const WebAppSpec&) = default;
};

struct WebAppRecord {
    std::string slug;  // the name of its table [apps.<slug>]
    WebAppSpec spec;

    const std::string& id() const { return slug; }
    friend bool operator==(const WebAppRecord&, const WebAppRecord&) = default;
};

}  // namespace qb
