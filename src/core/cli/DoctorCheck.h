// One finding of the doctor command: a named check with its status and one sentence.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct DoctorCheck {
    enum class Status { pass, warn, fail };

    std::string name;
    Status status = Status::pass;
    std::string detail;  // one sentence

    // "pass", "warn" or "fail".
    static std::string_view statusText(Status status);
    // The status of one of those three texts (exact); none for any other text.
    static std::optional<Status> statusFromText(std::string_view text);

    friend bool operator==(const DoctorCheck&, const DoctorCheck&) = default;
};

}  // namespace qb
