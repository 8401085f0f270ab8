// Every map, unmap and bounding shape the X server is asked for, by any client, in the order the
// server handles them (RECORD extension): tells whether a window was ever on the screen without
// a shape, or with a shape that shows nothing of it, however briefly.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "RecordContext.h"

namespace qb::x11it {

class MapShapeLog {
public:
    // Records from now on; throws std::runtime_error when the server cannot record.
    explicit MapShapeLog(const std::string& display);
    MapShapeLog(const MapShapeLog&) = delete;
    MapShapeLog& operator=(const MapShapeLog&) = delete;

    // For these windows, one line for each time one was mapped without a bounding shape or with
    // one that shows none of it, or lost its shape (or all it showed) while mapped: "0x1c00004
    // mapped without a shape". Reads what the server recorded until the call.
    std::vector<std::string> faults(const std::set<xcb_window_t>& windows);
    // How often these windows were mapped since recording started.
    int maps(const std::set<xcb_window_t>& windows);

private:
    enum class Step { map, unmap, unshaped, showsNothing, shows };
    struct Entry {
        xcb_window_t window;
        Step step;
    };
    void read();
    void parse(const std::uint8_t* request, std::size_t length);

    x11test::RecordContext record_;
    std::uint8_t shapeOpcode_ = 0;
    std::vector<std::uint8_t> pending_;  // recorded bytes not yet a whole request
    std::vector<Entry> entries_;
};

}  // namespace qb::x11it
