// A recording context of the X server (RECORD extension): the requests and events it is asked to
// record, from every client, in the order the server handles them, handed over as replies on a
// connection of its own and read without blocking whenever asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <xcb/record.h>
#include <xcb/xcb.h>

namespace qb::x11test {

class RecordContext {
public:
    // Connects to the display; throws std::runtime_error when it cannot.
    explicit RecordContext(const std::string& display);
    ~RecordContext();
    RecordContext(const RecordContext&) = delete;
    RecordContext& operator=(const RecordContext&) = delete;

    // A connection of the context's own, to look up what the range needs (extension opcodes).
    xcb_connection_t* control() const { return control_; }
    // Records the range from the server's next request on; throws std::runtime_error ("the server
    // cannot record <what>") when it cannot.
    void start(const xcb_record_range_t& range, const std::string& what);
    // Hands each block recorded so far to `take` with its category (0 events from the server, 1
    // requests from clients), after a round trip, so the server has sent what it handled before.
    void read(const std::function<void(std::uint8_t category, const std::uint8_t* bytes, int length)>& take);

private:
    xcb_connection_t* control_ = nullptr;
    xcb_connection_t* data_ = nullptr;
    std::uint32_t context_ = 0;
    unsigned int sequence_ = 0;
};

}  // namespace qb::x11test
