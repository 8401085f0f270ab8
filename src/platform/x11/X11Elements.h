// How the X11 backend packs elements into handles: the kind in the top byte, the X window id
// or process id below it. Handles of one window stay equal for the window's life.
#pragma once

#include <cstdint>

#include "platform/ports/AxValue.h"

namespace qb::x11::X11Elements {

enum class Kind : std::uint8_t { none = 0, systemWide = 1, application = 2, window = 3, closeButton = 4 };

inline port::AxElement make(Kind kind, std::uint32_t id) {
    return {(static_cast<std::uint64_t>(kind) << 56) | id};
}
inline port::AxElement systemWide() { return make(Kind::systemWide, 0); }
inline port::AxElement application(std::int32_t pid) { return make(Kind::application, static_cast<std::uint32_t>(pid)); }
inline port::AxElement window(std::uint32_t xid) { return make(Kind::window, xid); }
inline port::AxElement closeButton(std::uint32_t xid) { return make(Kind::closeButton, xid); }

inline Kind kindOf(port::AxElement element) {
    auto kind = static_cast<std::uint8_t>(element.handle >> 56);
    if (kind > static_cast<std::uint8_t>(Kind::closeButton) || (element.handle >> 32 & 0xFFFFFF) != 0) return Kind::none;
    return static_cast<Kind>(kind);
}
inline std::uint32_t idOf(port::AxElement element) { return static_cast<std::uint32_t>(element.handle); }

}  // namespace qb::x11::X11Elements
