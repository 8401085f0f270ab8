// The setup-screen probe mode: QUILLBAY_SETUP_STEP names the setup step to open, and its
// presence alone keeps the app away from hot keys, the socket, the watch and the census.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qb::UIProbe {

// An optional sign and one or more ASCII digits within the 64-bit range; anything else
// (also the empty text) gives nothing.
std::optional<std::int64_t> parseStep(std::string_view text);

// parseStep of the variable, read each time; nothing when it is unset.
std::optional<std::int64_t> setupStep();

}  // namespace qb::UIProbe
