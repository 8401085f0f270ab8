// Integer view of a TOML value.
#include "core/config/TOMLValue.h"

#include <cmath>

namespace qb {

std::optional<std::int64_t> TOMLValue::intValue() const {
    if (const auto* integer = asInteger()) return *integer;
    const auto* floating = asDouble();
    if (floating == nullptr) return std::nullopt;
    const double value = *floating;
    // 2^63 is exact as a double; comparing against it keeps the cast below defined.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    if (value < -limit || value >= limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace qb
