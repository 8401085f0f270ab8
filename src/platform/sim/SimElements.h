// How the simulated desktop packs element kinds into handles: the kind in the top byte, the
// pid or window number below. Tests build elements with these too.
#pragma once

#include <cstdint>

#include "platform/ports/AxValue.h"

namespace qb::sim::elements {

enum class Kind : std::uint8_t { none = 0, systemWide = 1, application = 2, window = 3, closeButton = 4 };

inline port::AxElement make(Kind kind, std::int64_t id) {
    return {(std::uint64_t{static_cast<std::uint8_t>(kind)} << 56) | (static_cast<std::uint64_t>(id) & 0x00FF'FFFF'FFFF'FFFFull)};
}
inline Kind kindOf(port::AxElement e) { return static_cast<Kind>(e.handle >> 56); }
inline std::int64_t idOf(port::AxElement e) { return static_cast<std::int64_t>(e.handle & 0x00FF'FFFF'FFFF'FFFFull); }

inline port::AxElement systemWide() { return make(Kind::systemWide, 0); }
inline port::AxElement application(std::int32_t pid) { return make(Kind::application, pid); }
inline port::AxElement window(std::int64_t number) { return make(Kind::window, number); }
inline port::AxElement closeButton(std::int64_t number) { return make(Kind::closeButton, number); }

}  // namespace qb::sim::elements
