// The recorded requests come as their bytes, one after another, a request possibly split across
// the server's replies.
#include "MapShapeLog.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include <xcb/record.h>
#include <xcb/shape.h>

namespace qb::x11it {

namespace {

constexpr std::uint8_t fromClient = 1;  // the category of recorded requests
constexpr std::uint8_t shapeRectangles = 1, shapeMask = 2, shapeCombine = 3;

// Copies the value out because a field in the byte buffer need not be aligned for T. It checks no
// bounds, so the caller must know that offset plus the size of T lies within the request.
template <typename T>
T at(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

std::string hex(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

}  // namespace

MapShapeLog::MapShapeLog(const std::string& display) : record_(display) {
    // The server assigns the extension's major opcode at run time, so it has to be known before
    // the record range can be built. The reply belongs to xcb's cache and is not freed here.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(record_.control(), &xcb_shape_id);
    if (!shape || !shape->present) throw std::runtime_error("the server has no SHAPE extension");
    shapeOpcode_ = shape->major_opcode;
    xcb_record_range_t range{};
    range.core_requests = {XCB_MAP_WINDOW, XCB_UNMAP_WINDOW};
    range.ext_requests.major = {shapeOpcode_, shapeOpcode_};
    // The range is inclusive, so minors 1 to 3 are recorded: rectangles, mask and combine.
    range.ext_requests.minor = {shapeRectangles, shapeCombine};
    record_.start(range, "requests");
}

// Appends the new bytes to pending_, parses each complete request into entries_ and keeps an
// unfinished tail for the next call.
void MapShapeLog::read() {
    record_.read([&](std::uint8_t category, const std::uint8_t* bytes, int length) {
        if (category == fromClient) pending_.insert(pending_.end(), bytes, bytes + length);
    });
    // Requests, one after another: the length in 4-byte units, or 0 and then the length (BIG-REQUESTS).
    std::size_t done = 0;
    // Eight bytes cover both the short header and the extended length behind it, so either form
    // can be read below.
    while (pending_.size() - done >= 8) {
        const std::uint8_t* request = pending_.data() + done;
        std::size_t length = at<std::uint16_t>(request, 2);
        std::size_t header = 0;
        if (length == 0) {
            length = at<std::uint32_t>(request, 4);
            header = 4;
        }
        length *= 4;
        // A request that is not all there yet waits for more bytes. The lower bound also keeps a
        // zero length from looping without moving on.
        if (length < 8 || pending_.size() - done < length) break;
        if (header == 0) {
            parse(request, length);
        } else {  // the fields lie 4 bytes further on: put the short header back in front of them
            // With a length of 6 units, 24 bytes become 20 and the window of a shape request moves
            // from offset 12 back to 8, where parse() looks for it.
            std::vector<std::uint8_t> plain(request, request + 4);
            plain.insert(plain.end(), request + 8, request + length);
            parse(plain.data(), plain.size());
        }
        done += length;
    }
    // Erased only after the loop, since request points into this buffer.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
}

void MapShapeLog::parse(const std::uint8_t* request, std::size_t length) {
    const std::uint8_t opcode = request[0];
    if (opcode == XCB_MAP_WINDOW || opcode == XCB_UNMAP_WINDOW) {
        entries_.push_back({at<xcb_window_t>(request, 4), opcode == XCB_MAP_WINDOW ? Step::map : Step::unmap});
        return;
    }
    if (opcode != shapeOpcode_ || length < 16) return;
    const std::uint8_t minor = request[1];
    const std::uint8_t operation = request[4];
    const std::uint8_t kind = request[5];
    const auto window = at<xcb_window_t>(request, 8);
    // Clip and input shapes don't change what is recorded for a window.
    if (kind != XCB_SHAPE_SK_BOUNDING) return;
    Step step = Step::shows;  // masks of pixmaps and combined shapes: taken to show something
    if (minor == shapeRectangles && operation == XCB_SHAPE_SO_SET) {
        const auto dx = at<std::int16_t>(request, 12), dy = at<std::int16_t>(request, 14);
        // Stays so for an empty list, or when each rectangle is empty or ends at or before the
        // window's origin: x = -10 with w = 10 shows nothing, w = 11 shows one column.
        step = Step::showsNothing;
        for (std::size_t r = 16; r + 8 <= length; r += 8) {
            const int x = at<std::int16_t>(request, r) + dx, y = at<std::int16_t>(request, r + 2) + dy;
            const int w = at<std::uint16_t>(request, r + 4), h = at<std::uint16_t>(request, r + 6);
            if (w > 0 && h > 0 && x + w > 0 && y + h > 0) step = Step::shows;
        }
    } else if (minor == shapeMask && operation == XCB_SHAPE_SO_SET && length >= 20 && at<std::uint32_t>(request, 16) == XCB_NONE) {
        // A mask of None removes the shape, which puts the window back in its initial state.
        step = Step::unshaped;
    }
    entries_.push_back({window, step});
}

// Replays the whole log on each call, with every window starting unmapped and unshaped, and
// returns the faults in request order.
std::vector<std::string> MapShapeLog::faults(const std::set<xcb_window_t>& windows) {
    read();
    struct State {
        bool mapped = false;
        Step shape = Step::unshaped;
    };
    std::map<xcb_window_t, State> states;
    std::vector<std::string> out;
    const auto check = [&](xcb_window_t window, const State& s, const char* how) {
        if (!s.mapped || s.shape == Step::shows) return;
        out.push_back(hex(window) + " " + how + (s.shape == Step::unshaped ? " without a shape" : " with a shape showing nothing"));
    };
    for (const Entry& e : entries_) {
        if (!windows.count(e.window)) continue;
        State& s = states[e.window];
        switch (e.step) {
            case Step::map:
                // Mapping a mapped window again changes nothing, so it is not reported twice.
                if (!s.mapped) {
                    s.mapped = true;
                    check(e.window, s, "mapped");
                }
                break;
            // The shape outlives the unmap and is judged again at the next map.
            case Step::unmap: s.mapped = false; break;
            default:
                s.shape = e.step;
                check(e.window, s, "reshaped while mapped");
                break;
        }
    }
    return out;
}

// Counts map requests, including repeated ones for a window already mapped, which faults() passes
// over.
int MapShapeLog::maps(const std::set<xcb_window_t>& windows) {
    read();
    int n = 0;
    for (const Entry& e : entries_) n += e.step == Step::map && windows.count(e.window);
    return n;
}

}  // namespace qb::x11it
