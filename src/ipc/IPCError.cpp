// Names of the socket failures, for test output and logs.
#include "ipc/IPCError.h"

namespace qb {

const char* ipcErrorName(IPCError error) noexcept {
    switch (error) {
        case IPCError::unavailable: return "unavailable";
        case IPCError::timedOut: return "timedOut";
        case IPCError::badResponse: return "badResponse";
        case IPCError::pathTooLong: return "pathTooLong";
    }
    return "unknown";
}

}  // namespace qb
