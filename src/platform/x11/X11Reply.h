// Ownership of the malloc'ed replies and errors xcb hands out.
#pragma once

#include <cstdlib>
#include <memory>

namespace qb::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const noexcept { std::free(pointer); }
};

template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace qb::x11
