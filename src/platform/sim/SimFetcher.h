// Simulated network: answers GETs from a table of addresses and records every address asked
// for, in order. An address missing from the table fails like an unreachable server.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/siteicon/SiteFetcher.h"

namespace qb::sim {

class SimFetcher : public SiteFetcher {
public:
    std::optional<std::vector<std::uint8_t>> fetch(std::string_view url, std::size_t maxBytes) override;

    // Sets the body answered for an address (a 2xx answer).
    void serve(const std::string& url, std::string_view body);
    std::vector<std::string> requests() const;
    // Forgets the table and the requests.
    void reset();

private:
    mutable std::mutex lock_;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> bodies_;
    std::vector<std::string> requests_;
};

}  // namespace qb::sim
