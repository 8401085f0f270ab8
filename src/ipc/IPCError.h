// Why a control-socket step failed. The command-line session only tells the cases apart;
// none of them is shown to people, so they carry no message.
#pragma once

#include <exception>

namespace qb {

enum class IPCError {
    unavailable,  // a socket could not be made, connected, bound or listened on; poll, receive or send failed
    timedOut,     // no newline arrived before the deadline
    badResponse,  // the peer closed before a newline, the line reached the size limit, or the reply did not decode
    pathTooLong,  // the socket path is longer than the address can hold
};

// The name of the case ("unavailable", "timedOut", "badResponse", "pathTooLong").
const char* ipcErrorName(IPCError error) noexcept;

// Thrown by the socket routines and the server's start.
class IPCFailure : public std::exception {
public:
    explicit IPCFailure(IPCError error) noexcept : error(error) {}
    const char* what() const noexcept override { return ipcErrorName(error); }

    IPCError error;
};

}  // namespace qb
