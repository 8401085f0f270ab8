// Small configurations shared by the query tests.
#pragma once

#include <optional>
#include <string>

#include "core/config/QuillbayConfig.h"

namespace qb::testing {

inline WebAppRecord webApp(std::string slug, std::string name, std::string bundle,
                           std::optional<std::string> hotkey = std::nullopt,
                           std::optional<std::string> tile = std::nullopt) {
    WebAppRecord app;
    app.slug = std::move(slug);
    // Reads app.slug, since the parameter slug was moved from on the line above.
    app.spec.url = "https://" + app.slug + ".example.org/";
    app.spec.name = std::move(name);
    app.spec.bundleIdentifier = std::move(bundle);
    app.spec.hotkey = std::move(hotkey);
    app.spec.tile = std::move(tile);
    return app;
}

// The fields are filled by position, so the order must follow the declaration of TileRule; its
// last field stays absent.
inline TileRule rule(std::string id, std::string bundle, std::optional<std::string> app,
                     std::optional<std::string> titlePattern, std::string tile) {
    return TileRule{std::move(id), std::move(bundle), std::move(app), std::move(titlePattern), std::move(tile),
                    std::nullopt};
}

}  // namespace qb::testing
