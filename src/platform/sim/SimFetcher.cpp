// Table-driven GETs of the simulated desktop; the contract of SiteFetcher for empty and
// oversized bodies holds here too.
#include "platform/sim/SimFetcher.h"

namespace qb::sim {

std::optional<std::vector<std::uint8_t>> SimFetcher::fetch(std::string_view url, std::size_t maxBytes) {
    std::lock_guard guard(lock_);
    requests_.emplace_back(url);
    const auto found = bodies_.find(url);
    if (found == bodies_.end() || found->second.empty() || found->second.size() > maxBytes) return std::nullopt;
    return found->second;
}

void SimFetcher::serve(const std::string& url, std::string_view body) {
    std::lock_guard guard(lock_);
    bodies_[url] = std::vector<std::uint8_t>(body.begin(), body.end());
}

void SimFetcher::reset() {
    std::lock_guard guard(lock_);
    bodies_.clear();
    requests_.clear();
}

std::vector<std::string> SimFetcher::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

}  // namespace qb::sim
