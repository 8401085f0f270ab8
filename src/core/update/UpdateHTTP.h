// The description of the update feed request, built but never sent here: the net layer sends it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

struct UpdateRequest {
    std::string url;
    std::string method;                                         // "GET"
    double timeoutSeconds = 60;
    std::vector<std::pair<std::string, std::string>> headers;  // {"User-Agent", "Quillbay"}

    friend bool operator==(const UpdateRequest&, const UpdateRequest&) = default;
};

namespace UpdateHTTP {

// A GET of UpdateWire::url(feed, version) with a 60-second time-out and the User-Agent
// "Quillbay"; nothing when that address cannot be formed.
std::optional<UpdateRequest> request(std::string_view feed, std::string_view version);

}  // namespace UpdateHTTP
}  // namespace qb
