// Builds the feed request; see UpdateHTTP.h.
#include "core/update/UpdateHTTP.h"

#include "core/update/UpdateWire.h"

namespace qb::UpdateHTTP {

std::optional<UpdateRequest> request(std::string_view feed, std::string_view version) {
    std::optional<std::string> address = UpdateWire::url(feed, version);
    if (!address) return std::nullopt;
    // The values follow the member order of UpdateRequest. The address is moved out, which is
    // valid only after the check above.
    return UpdateRequest{std::move(*address), "GET", 60, {{"User-Agent", "Quillbay"}}};
}

}  // namespace qb::UpdateHTTP
