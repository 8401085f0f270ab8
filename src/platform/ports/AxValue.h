// Values exchanged with other applications' windows: elements, typed attribute values and
// the error codes of every read, write and action.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ports/Geometry.h"

namespace qb::port {

// An opaque handle to a window, an application, a button or the system-wide element.
// Equal handles name the same element; 0 names nothing.
struct AxElement {
    std::uint64_t handle = 0;
    friend bool operator==(const AxElement&, const AxElement&) = default;
};

// monostate is "no value". Truth values read as bool; callers that want "a number" accept
// bool, std::int64_t and double alike (see axNumber).
using AxValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Point, Size,
                             AxElement, std::vector<AxElement>>;

enum class AxError {
    success,
    failure,
    illegalArgument,       // a write of the wrong value type
    invalidElement,        // the element no longer exists (window closed)
    cannotComplete,        // the application does not answer or is gone
    attributeUnsupported,  // the element has no such attribute
    actionUnsupported,
    apiDisabled,           // no window-access permission
    noValue,               // the attribute exists but has no value now
};

// Reads a number the way the engine means it: bool, integer or floating point; nullopt for
// any other type.
inline std::optional<double> axNumber(const AxValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
}

}  // namespace qb::port

template <>
struct std::hash<qb::port::AxElement> {
    std::size_t operator()(const qb::port::AxElement& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.handle);
    }
};
