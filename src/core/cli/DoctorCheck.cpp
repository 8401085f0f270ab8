// Status texts of doctor findings, as printed and as sent over the socket.
#include "core/cli/DoctorCheck.h"

namespace qb {

std::string_view DoctorCheck::statusText(Status status) {
    switch (status) {
        case Status::pass: return "pass";
        case Status::warn: return "warn";
        case Status::fail: return "fail";
    }
    return "fail";
}

std::optional<DoctorCheck::Status> DoctorCheck::statusFromText(std::string_view text) {
    if (text == "pass") return Status::pass;
    if (text == "warn") return Status::warn;
    if (text == "fail") return Status::fail;
    return std::nullopt;
}

}  // namespace qb
