// Errors are logged when the guard ends rather than as they come, so one failed group gives
// its lines together, after the caller's own report of it.
#include "platform/x11/X11ErrorTrap.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qb::x11 {

namespace {

// The wide parameter makes an 8-bit code print as a number, not a character. The largest value has
// 20 digits, so 24 bytes always suffice.
std::string decimal(std::uint64_t value) {
    std::array<char, 24> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string hex(std::uint64_t value) {
    std::array<char, 24> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    return "0x" + std::string(buffer.data(), result.ptr);
}

std::string_view errorName(std::uint8_t code) {
    static constexpr std::array<std::string_view, 18> names = {
        "",         "BadRequest", "BadValue",    "BadWindow", "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",   "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor", "BadGC",      "BadIDChoice", "BadName",   "BadLength", "BadImplementation",
    };
    // Core protocol codes 1 to 17 index the table, so 3 gives BadWindow; 0 and anything from 18 up
    // get the general name.
    if (code > 0 && code < names.size()) return names[code];
    return "extension error";
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(xcb_connection_t* connection, port::LogPort& log, std::string_view context)
    : connection_(connection), log_(log), context_(context) {}

X11ErrorTrap::~X11ErrorTrap() {
    for (const std::string& line : lines_) log_.log("X11", line);
}

// Blocks until the server has handled the request. Callers with several requests send them all
// first and check afterwards, as X11HotKeys::grab does, which saves a round trip for each.
bool X11ErrorTrap::check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    if (!error) return true;
    note(error);
    return false;
}

void X11ErrorTrap::note(xcb_generic_error_t* error) {
    // xcb allocates errors with malloc and leaves freeing to the receiver, so ownership is taken
    // before anything can return.
    XReply<xcb_generic_error_t> owned(error);
    if (!owned) return;
    // Recorded ahead of the expected test, so failed() and hadError() also see refusals that are
    // not logged: after expect(10), a BadAccess leaves a code but no line.
    codes_.push_back(owned->error_code);
    if (std::find(expected_.begin(), expected_.end(), owned->error_code) != expected_.end()) return;
    // Formatted now because the error is released on return, while the line waits for the
    // destructor.
    lines_.push_back(describe(*owned, context_));
}

bool X11ErrorTrap::hadError(std::uint8_t errorCode) const {
    return std::find(codes_.begin(), codes_.end(), errorCode) != codes_.end();
}

std::string X11ErrorTrap::describe(const xcb_generic_error_t& error, std::string_view context) {
    std::string line = "X error ";
    line += errorName(error.error_code);
    line += " (" + decimal(error.error_code) + ")";
    if (!context.empty()) {
        line += " in ";
        line += context;
    }
    // The major opcode tells the core request or the extension; the minor one tells the request
    // within an extension.
    line += ": request " + decimal(error.major_code) + "." + decimal(error.minor_code);
    line += ", resource " + hex(error.resource_id);
    return line;
}

}  // namespace qb::x11
