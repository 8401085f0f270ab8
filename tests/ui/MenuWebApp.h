// A saved web app as the menu tests configure one: its slug names its address and identifier.
#pragma once

#include <optional>
#include <string>

#include "core/config/WebAppRecord.h"

namespace qb::ui::test {

inline WebAppRecord webApp(std::string slug, std::string name, std::optional<std::string> hotkey) {
    WebAppRecord r;
    r.slug = slug;
    r.spec.url = "https://" + slug + ".example.com/";
    r.spec.name = std::move(name);
    r.spec.bundleIdentifier = "app.quillbay.web." + slug;
    r.spec.hotkey = std::move(hotkey);
    return r;
}

}  // namespace qb::ui::test
